/*
 * Pins down the conventions of the rotation math, which works in degrees with +z forward and +x
 * right, along with signed angle differences, half-to-even rounding and the bounds of seeded
 * random ranges. Rotations are checked by the vectors they turn, by reading their angles back, or
 * by the angle between two quaternions.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace dg;

namespace {

void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRoundTrip) {
  // Each angle lies in [0, 360) and x keeps off 90 and 270, where y and z turn about the same line
  // and cannot be told apart on readback. An x of 300 is a pitch of -60.
  const Vec3 cases[] = {{0, 0, 0},    {10, 20, 30},  {0, 270, 0},
                        {45, 0, 350}, {300, 123, 5}, {80, 200, 10}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    expectVec(math::eulerAngles(math::euler(e)), e, 1e-2f);
  }
}

TEST(MathTest, HandednessAndOrder) {
  // +90 about y turns forward (+z) into right (+x).
  expectVec(math::euler(0, 90, 0) * math::kForward, math::kRight);
  // +90 about x pitches forward down.
  expectVec(math::euler(90, 0, 0) * math::kForward, Vec3(0, -1, 0));
  // z applies first, then x, then y.
  const Quat q = math::euler(30, 40, 50);
  // The rightmost factor of a quaternion product acts first, so z stands last here.
  const Quat manual = math::angleAxis(40, math::kUp) * math::angleAxis(30, math::kRight) *
                      math::angleAxis(50, math::kForward);
  EXPECT_NEAR(math::angle(q, manual), 0.0f, 1e-3f);
  // Readback lies in [0, 360).
  const Vec3 neg = math::eulerAngles(math::euler(0, -90, 0));
  EXPECT_NEAR(neg.y, 270.0f, 1e-3f);
}

TEST(MathTest, LookRotation) {
  expectVec(math::lookRotation(Vec3(1, 0, 0)) * math::kForward, Vec3(1, 0, 0));
  expectVec(math::lookRotation(Vec3(1, 0, 0)) * math::kUp, Vec3(0, 1, 0));
  // The direction has length 3, so the input need not be normalized.
  expectVec(math::lookRotation(Vec3(0, 0, -3)) * math::kRight, Vec3(-1, 0, 0));
  // Straight up and zero do not produce NaN.
  const Quat up = math::lookRotation(Vec3(0, 1, 0));
  EXPECT_FALSE(std::isnan(up.w));
  // A zero direction gives the identity; Quat takes w first.
  EXPECT_NEAR(math::angle(math::lookRotation(Vec3(0.0f)), Quat(1, 0, 0, 0)), 0.0f, 1e-4f);
}

TEST(MathTest, Angles) {
  EXPECT_NEAR(math::angle(math::euler(0, 0, 0), math::euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(math::angle(math::euler(0, 10, 0), math::euler(0, 350, 0)), 20.0f, 1e-3f);
  EXPECT_NEAR(math::angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180.0f, 1e-3f);
  // A zero vector has no direction, and the angle is defined as 0.
  EXPECT_EQ(math::angle(Vec3(0.0f), Vec3(1, 0, 0)), 0.0f);
  EXPECT_NEAR(math::deltaAngle(350, 10), 20.0f, 1e-4f);
  // The sign runs from the first angle to the second, the short way round.
  EXPECT_NEAR(math::deltaAngle(10, 350), -20.0f, 1e-4f);
}

TEST(MathTest, RoundHalfToEven) {
  struct Case {
    double in, out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},    {-0.5, 0},   {-1.5, -2},
               {2.4, 2}, {2.6, 3}, {99.5, 100}, {100.5, 100}};
  for (auto c : cases) EXPECT_EQ(math::roundHalfEven(c.in), c.out) << c.in;
}

TEST(RandomTest, SeededRangesAndBounds) {
  Random::seed(7);
  const int a = Random::range(0, 1000);
  Random::seed(7);
  EXPECT_EQ(Random::range(0, 1000), a);
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::range(3, 6);
    EXPECT_TRUE(v >= 3 && v < 6);
    const float f = Random::range(-1.0f, 1.0f);
    EXPECT_TRUE(f >= -1.0f && f <= 1.0f);
  }
  // The integer top is exclusive, so 5 to 5 is empty and yields the lower bound.
  EXPECT_EQ(Random::range(5, 5), 5);
}

}  // namespace
