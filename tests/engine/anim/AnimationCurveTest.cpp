#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CheckFailure.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Log.h"

namespace dg {
namespace {

TEST(AnimationCurve, EvaluatesAtBetweenAndOutsideKeys) {
  // Three keys; the middle one has a slope of 2 on both sides.
  const AnimationCurve c(
      {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f, 2.0f}, {3.0f, -1.0f, 0.0f, 0.0f}});
  struct Case {
    float t;
    float v;
  } cases[] = {
      {0.0f, 0.0f},    // on the first key
      {1.0f, 1.0f},    // on the middle key
      {3.0f, -1.0f},   // on the last key
      {0.5f, 0.25f},   // Hermite: 0.5 v1 - 0.125 dt m1 = 0.5 - 0.25
      {2.0f, 0.5f},    // Hermite over a 2 s segment: 0.5 + 0.125*2*2 - 0.5
      {-5.0f, 0.0f},   // before: clamped to the first value
      {99.0f, -1.0f},  // after: clamped to the last value
      {NAN, 0.0f},     // garbage time reads as the start
  };
  for (const Case& k : cases) EXPECT_NEAR(c.evaluate(k.t), k.v, 1e-5f) << "t " << k.t;
}

TEST(AnimationCurve, MakersGiveLinesAndEases) {
  const AnimationCurve line = AnimationCurve::linear(0.0f, 10.0f, 2.0f, 20.0f);
  const AnimationCurve ease = AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
  struct Case {
    const AnimationCurve* curve;
    float t;
    float v;
  } cases[] = {
      {&line, 0.5f, 12.5f},
      {&line, 1.0f, 15.0f},
      {&line, 1.9f, 19.5f},
      {&line, 3.0f, 20.0f},
      {&ease, 0.25f, 0.15625f},  // slow start: below the straight line's
                                 // 0.25
      {&ease, 0.5f, 0.5f},       // symmetric
      {&ease, 0.75f, 0.84375f},  // slow end
      {&ease, -1.0f, 0.0f},
      {&ease, 2.0f, 1.0f},
  };
  for (const Case& k : cases) EXPECT_NEAR(k.curve->evaluate(k.t), k.v, 1e-5f) << "t " << k.t;

  // A zero-length line is a single key at the end value, never a division by zero.
  const AnimationCurve step = AnimationCurve::linear(1.0f, 3.0f, 1.0f, 7.0f);
  ASSERT_EQ(step.length(), 1);
  EXPECT_EQ(step.evaluate(0.0f), 7.0f);
  EXPECT_EQ(step.evaluate(1.0f), 7.0f);
  EXPECT_EQ(step.evaluate(2.0f), 7.0f);
  // Reversed times still describe the same line.
  EXPECT_NEAR(AnimationCurve::linear(2.0f, 20.0f, 0.0f, 10.0f).evaluate(0.5f), 12.5f, 1e-5f);
}

TEST(AnimationCurve, KeysStaySortedAndUnique) {
  AnimationCurve c;
  EXPECT_EQ(c.evaluate(1.0f), 0.0f);  // empty
  EXPECT_EQ(c.addKey(2.0f, 4.0f), 0);
  EXPECT_EQ(c.evaluate(-1.0f), 4.0f);  // one key: constant
  EXPECT_EQ(c.addKey(0.0f, 0.0f), 0);  // inserted in front
  EXPECT_EQ(c.addKey(1.0f, 9.0f), 1);
  EXPECT_EQ(c.addKey(1.0f, 2.0f), 1);  // same time replaces
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.evaluate(1.0f), 2.0f);
  for (const Keyframe bad : {Keyframe{NAN, 1.0f, 0.0f, 0.0f},
                             Keyframe{1.5f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
                             Keyframe{1.5f, 1.0f, NAN, 0.0f}})
    EXPECT_THAT(dgtest::failedCheck([&] { c.addKey(bad); }), testing::HasSubstr("finite"));
  EXPECT_EQ(c.length(), 3);
  EXPECT_EQ(c.startTime(), 0.0f);
  EXPECT_EQ(c.endTime(), 2.0f);

  // An infinite tangent holds the left key's value across the segment.
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve held({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, 0.0f, 0.0f}});
  EXPECT_EQ(held.evaluate(0.99f), 1.0f);
  EXPECT_EQ(held.evaluate(1.0f), 5.0f);
}

}  // namespace
}  // namespace dg
