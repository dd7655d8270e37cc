/*
 * Steps tweens through simulated time and checks the values they write, the callbacks they fire
 * and when they end. A tween reads its start through a getter on its first update and writes
 * through a setter. It can finish, be killed, be completed early or lose its target, and the tests
 * tell these apart by the final value, the callback count and whether the handle is still active.
 * Sequences, delays, loops and real-time tweens are timed in the same way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace {

struct TweenTest : testing::Test {
  dgtest::EngineReset reset;
  dg::Scene scene{2, "test"};
  float value = 0.0f;
  // Tweens the fixture's value with no target object. The linear ease keeps expected values
  // proportional to time, so half the duration is half the way.
  dg::TweenHandle to(float end, float d) {
    return dg::Tween::floatTo(
               nullptr, [this] { return value; }, [this](float v) { value = v; }, end, d)
        .setEase(dg::Ease::Linear);
  }
};

TEST_F(TweenTest, ReachesTheEndAndCallsBack) {
  int done = 0;
  to(10.0f, 1.0f).onComplete([&] { ++done; });
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_NEAR(value, 5.0f, 0.01f);
  // This makes 1.1 s for a one-second tween; the value must stop at 10 and not run on to 11.
  dgtest::stepSeconds(scene, 0.6);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(dg::Tween::activeCount(), 0u);
}

TEST_F(TweenTest, AFadeSteppedFrameByFrameLandsExactlyOnItsEnd) {
  // Sixty frames of 1/60 s sum to a hair under one second: the fade still ends on 0 exactly,
  // or what it faded out would count as drawn.
  value = 1.0f;
  dg::Tween::floatTo(
      nullptr, [this] { return value; }, [this](float v) { value = v; }, 0.0f, 1.0f);
  dgtest::stepSeconds(scene, 1.1);
  EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, KillLeavesTheValueWhereItStands) {
  int done = 0;
  auto h = to(10.0f, 1.0f).onComplete([&] { ++done; });
  dgtest::stepSeconds(scene, 0.5);
  h.kill();
  const float stood = value;
  dgtest::stepSeconds(scene, 1.0);
  EXPECT_FLOAT_EQ(value, stood);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, RealTimeTweenRunsAtTimeScaleZero) {
  to(1.0f, 0.5f).setRealTime();
  // Serves as the control: the same tween on game time, which must not move while the scale is 0.
  float frozen = 0.0f;
  dg::Tween::floatTo(
      nullptr, [&] { return frozen; }, [&](float v) { frozen = v; }, 1.0f, 0.5f);
  dg::Time::timeScale = 0.0f;
  dgtest::stepSeconds(scene, 1.0);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FLOAT_EQ(frozen, 0.0f);
}

TEST_F(TweenTest, TargetGoneEndsSilently) {
  auto* obj = scene.createObject("t");
  scene.activate();
  int done = 0;
  dg::Tween::floatTo(
      obj, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f)
      .onComplete([&] { ++done; });
  dgtest::stepSeconds(scene, 0.2);
  // The tween lasts one second and only 0.2 s have passed, so the two seconds stepped next would
  // finish it if it did not watch its target.
  dg::GameObject::destroy(obj);
  dgtest::stepSeconds(scene, 2.0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dg::Tween::activeCount(), 0u);
}

TEST_F(TweenTest, SequencePlaysIntervalsAndCallbacksInOrder) {
  std::vector<std::string> log;
  dg::Sequence seq;
  // The tween fills 0 to 0.5 s and the interval 0.5 to 1.0 s. The checks at 0.4, 0.6 and 1.1 s
  // fall on either side of those borders.
  seq.append(to(1.0f, 0.5f))
      .appendCallback([&] { log.push_back("after tween"); })
      .appendInterval(0.5f)
      .appendCallback([&] { log.push_back("after interval"); });
  dgtest::stepSeconds(scene, 0.4);
  EXPECT_TRUE(log.empty());
  dgtest::stepSeconds(scene, 0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"after tween"}));
  EXPECT_FLOAT_EQ(value, 1.0f);
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"after tween", "after interval"}));
}

TEST_F(TweenTest, StartValueIsReadOnFirstUpdate) {
  auto h = to(10.0f, 1.0f);
  value = 5.0f;  // moved before the tween first ran
  dgtest::stepSeconds(scene, 0.5);
  // Halfway from 5 to 10. A start taken at creation would have been 0, giving 5 here.
  EXPECT_NEAR(value, 7.5f, 0.05f);
  h.kill();
}

TEST_F(TweenTest, TypedTweensReachTheirEndsAndAGetterMayReplaceItsOwnTween) {
  dg::Vec3 v(0.0f);
  dg::Color c{0, 0, 0, 0};
  dg::Quat q(1, 0, 0, 0);
  const dg::Quat turned = dg::math::euler(0.0f, 90.0f, 0.0f);
  dg::Tween::vec3To(
      nullptr, [&] { return v; }, [&](const dg::Vec3& x) { v = x; }, dg::Vec3(1, 2, 3), 0.5f);
  dg::Tween::colorTo(
      nullptr, [&] { return c; }, [&](const dg::Color& x) { c = x; }, dg::Color{1, 0.5f, 0.25f, 1},
      0.5f);
  dg::Tween::quatTo(
      nullptr, [&] { return q; }, [&](const dg::Quat& x) { q = x; }, turned, 0.5f);
  dgtest::stepSeconds(scene, 0.6);
  EXPECT_LT(glm::length(v - dg::Vec3(1, 2, 3)), 1e-5f);
  EXPECT_EQ(c, (dg::Color{1, 0.5f, 0.25f, 1}));
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_GT(std::fabs(glm::dot(q, turned)), 0.99999f);

  // The getter kills its tween and starts another, which takes the freed slot: the new one
  // keeps its own start and end.
  value = 1.0f;
  dg::TweenHandle first;
  dg::TweenHandle second;
  // The getter runs on the first update and not inside floatTo, so first already holds its handle
  // when the getter kills it.
  first = dg::Tween::floatTo(
      nullptr,
      [&] {
        first.kill();
        second = to(3.0f, 1.0f);
        // The start value of a tween that is already dead. Neither it nor the end of 50 may leak
        // into the second tween, which goes from 1 to 3.
        return 100.0f;
      },
      [&](float x) { value = x; }, 50.0f, 1.0f);
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_FALSE(first.isActive());
  ASSERT_TRUE(second.isActive());
  dgtest::stepSeconds(scene, 0.6);
  EXPECT_FLOAT_EQ(value, 3.0f);
}

}  // namespace

TEST_F(TweenTest, DelayHoldsTheStartValue) {
  to(10.0f, 1.0f).setDelay(0.5f);
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_NEAR(value, 0.0f, 0.01f) << "still waiting";
  dgtest::stepSeconds(scene, 0.5);
  // Half a second of delay leaves half a second of motion. One frame moves the value by about
  // 0.17, so the tolerance allows for one frame.
  EXPECT_NEAR(value, 5.0f, 0.2f);
}

TEST_F(TweenTest, YoyoLoopsCompleteAndDelayedCalls) {
  // Two passes of one second each, 0 to 10 and back. At 1.5 s the value is 5 on its way down, and
  // at 2.1 s the tween is over.
  dg::TweenHandle yoyo = to(10.0f, 1.0f).setLoops(2, dg::LoopType::Yoyo);
  dgtest::stepSeconds(scene, 1.5);
  EXPECT_NEAR(value, 5.0f, 0.2f) << "on the way back";
  EXPECT_TRUE(yoyo.isActive());
  dgtest::stepSeconds(scene, 0.6);
  EXPECT_FALSE(yoyo.isActive());

  value = 0.0f;
  int done = 0;
  dg::TweenHandle t = to(10.0f, 4.0f).onComplete([&] { ++done; });
  dgtest::stepSeconds(scene, 1.0);
  // Unlike kill, complete jumps to the end value and runs the callback, here after one second of
  // four.
  t.complete();
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.isActive());

  int calls = 0;
  dg::Tween::delayedCall(0.5f, [&] { ++calls; });
  dgtest::stepSeconds(scene, 0.4);
  EXPECT_EQ(calls, 0);
  dgtest::stepSeconds(scene, 0.2);
  EXPECT_EQ(calls, 1);
}
