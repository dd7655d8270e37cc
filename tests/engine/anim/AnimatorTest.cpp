#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "CheckFailure.h"
#include "FrameStepper.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace dg {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct LogCounter {
  int warnings = 0;
  int id =
      Log::addSink([this](LogLevel l, const char*) { warnings += l == LogLevel::Warning ? 1 : 0; });
  ~LogCounter() { Log::removeSink(id); }
};

// A garage with a door that slides up 3 m and tips back 90 degrees, and a wheel.
class AnimWorld : public testing::Test {
 protected:
  void SetUp() override {
    garage = scene.createObject("Garage");
    door = scene.createObject("Door", &garage->transform());
    wheel = scene.createObject("Wheel");
  }
  AnimClip doorClip() const {
    AnimClip c;
    c.target = "Door";
    c.speedParam = "DoorSpeed";
    c.openPosition = Vec3(0, 3, 0);
    c.openEuler = Vec3(-90, 0, 0);
    return c;
  }
  void step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) dgtest::stepFrame(frameClock, scene, dt);
  }
  dgtest::EngineReset reset;
  Scene scene{1, "garage"};
  FrameClock frameClock;
  GameObject* garage = nullptr;
  GameObject* door = nullptr;
  GameObject* wheel = nullptr;
};

TEST_F(AnimWorld, PoseBlendsAtTheSpeedParameter) {
  Animator* a = garage->addComponent<Animator>(std::vector<AnimClip>{doorClip()});
  scene.activate();
  door->transform().setLocalPosition(Vec3(5, 5, 5));
  step();
  EXPECT_EQ(door->transform().localPosition(), Vec3(0));  // the animator owns the pose: closed

  a->setFloat("DoorSpeed", 1.0f / 2.0f);  // open over 2 s
  a->setBool("IsOpen", true);
  struct Case {
    int frames;  // since opening
    float blend;
  } cases[] = {{30, 0.25f}, {60, 0.5f}, {120, 1.0f}, {200, 1.0f}};
  int done = 0;
  for (const Case& c : cases) {
    step(c.frames - done);
    done = c.frames;
    EXPECT_NEAR(a->clipState(0), c.blend, 1e-4f) << c.frames;
    EXPECT_NEAR(door->transform().localPosition().y, 3.0f * c.blend, 1e-3f) << c.frames;
    EXPECT_NEAR(math::angle(door->transform().localRotation(), math::euler(0, 0, 0)),
                90.0f * c.blend, 0.05f);
  }

  // Closing halfway back, then reopening, continues from where it stands: no jump.
  a->setBool("IsOpen", false);
  step(60);
  EXPECT_NEAR(a->clipState(0), 0.5f, 1e-4f);
  a->setBool("IsOpen", true);
  step(1);
  EXPECT_NEAR(a->clipState(0), 0.5f + kDt / 2.0f, 1e-4f);

  // A paused game (no game time) freezes the door.
  step(60, 0.0f);
  EXPECT_NEAR(a->clipState(0), 0.5f + kDt / 2.0f, 1e-4f);
}

TEST_F(AnimWorld, PoseSpeedEdgeCases) {
  struct Case {
    float speed;
    float blendAfterOneFrame;
  } cases[] = {
      {std::numeric_limits<float>::infinity(),
       1.0f},         // 1 / an animation time of 0: arrives at once
      {0.0f, 0.0f},   // no speed: stays
      {-1.0f, 0.0f},  // backwards speed: stays
  };
  for (const Case& c : cases) {
    Scene s(1, "g");
    GameObject* g = s.createObject("Garage");
    s.createObject("Door", &g->transform());
    Animator* a = g->addComponent<Animator>(std::vector<AnimClip>{doorClip()});
    s.activate();
    a->setFloat("DoorSpeed", c.speed);
    a->setBool("IsOpen", true);
    a->advance(kDt);
    EXPECT_EQ(a->clipState(0), c.blendAfterOneFrame) << c.speed;
  }
  // A NaN speed is a bug in whoever worked it out.
  Scene s(1, "g");
  GameObject* g = s.createObject("Garage");
  s.createObject("Door", &g->transform());
  Animator* a = g->addComponent<Animator>(std::vector<AnimClip>{doorClip()});
  s.activate();
  EXPECT_THAT(dgtest::failedCheck([&] { a->setFloat("DoorSpeed", NAN); }),
              testing::HasSubstr("not a number"));
  EXPECT_EQ(a->getFloat("DoorSpeed"), 1.0f) << "the bad value is not stored";
}

TEST_F(AnimWorld, SpinTurnsAtRateTimesParameter) {
  AnimClip spin;
  spin.kind = AnimClip::Kind::Spin;
  spin.speedParam = "Speed";
  spin.degreesPerSecond = 360.0f;
  wheel->transform().setLocalRotation(math::euler(0, 90, 0));  // mounted turned: the spin keeps it
  Animator* a = wheel->addComponent<Animator>(std::vector<AnimClip>{spin});
  scene.activate();

  EXPECT_EQ(a->getFloat("Speed"), 0.0f);  // declared by the clip, at rest
  step(10);
  EXPECT_EQ(a->clipState(0), 0.0f);

  a->setFloat("Speed", 0.5f);  // 180 degrees a second
  step(30);
  EXPECT_NEAR(a->clipState(0), 90.0f, 1e-3f);
  const Quat expected = math::euler(0, 90, 0) * math::angleAxis(90.0f, math::kRight);
  EXPECT_NEAR(math::angle(wheel->transform().localRotation(), expected), 0.0f, 0.05f);

  a->setFloat("Speed", -1.0f);  // reverses; the angle stays in [0, 360)
  step(30);
  EXPECT_NEAR(a->clipState(0), 270.0f, 1e-3f);

  // Hours of spinning don't lose precision: the angle wraps.
  a->setFloat("Speed", 1.0f);
  for (int i = 0; i < 60 * 60 * 10; ++i) a->advance(0.25f);
  EXPECT_NEAR(a->clipState(0), 270.0f, 0.5f);

  LogCounter log;
  a->setFloat("Speed", std::numeric_limits<float>::infinity());  // speed / a max speed of 0
  step(5);
  EXPECT_NEAR(a->clipState(0), 270.0f, 0.5f);  // held still
  EXPECT_EQ(log.warnings, 1);
}

TEST_F(AnimWorld, ParametersAndBadContent) {
  AnimClip sun = doorClip();
  sun.target = "Missing/Sun";
  sun.speedParam = "SunSpeed";
  LogCounter log;
  Animator* a = garage->addComponent<Animator>(std::vector<AnimClip>{doorClip(), sun});
  scene.activate();
  step(3);
  EXPECT_EQ(log.warnings, 1);  // the missing target, once

  // Both clips share "IsOpen"; each has its own speed.
  EXPECT_TRUE(a->hasParameter("IsOpen"));
  EXPECT_EQ(a->getFloat("DoorSpeed"), 1.0f);
  EXPECT_EQ(a->getFloat("SunSpeed"), 1.0f);
  a->setBool("IsOpen", true);
  EXPECT_TRUE(a->getBool("IsOpen"));

  // Parameter names are our own code's: a typo or the wrong type is a failed check.
  const struct {
    const char* what;
    std::function<void()> call;
  } misuses[] = {
      {"typo", [&] { a->setFloat("DorSpeed", 2.0f); }},
      {"float set on a bool", [&] { a->setFloat("IsOpen", 1.0f); }},
      {"undeclared bool", [&] { a->setBool("Nope", true); }},
      {"bool set on a float", [&] { a->setBool("DoorSpeed", true); }},
      {"declared again as the other type", [&] { a->addBool("DoorSpeed"); }},
      {"spin without an axis",
       [&] {
         AnimClip spin;
         spin.kind = AnimClip::Kind::Spin;
         spin.axis = Vec3(0.0f);
         a->addClip(spin);
       }},
  };
  for (const auto& m : misuses)
    EXPECT_THAT(dgtest::failedCheck(m.call), testing::HasSubstr("Animator")) << m.what;
  EXPECT_EQ(log.warnings, 1) << "still only the missing target";
  EXPECT_FALSE(a->hasParameter("DorSpeed"));
  EXPECT_TRUE(a->getBool("IsOpen"));
  EXPECT_EQ(a->getFloat("Nope"), 0.0f);
  EXPECT_FALSE(a->getBool("DoorSpeed"));
  EXPECT_EQ(a->clipState(7), 0.0f);

  step(60);  // the door opens; the clip without a target waits quietly
  EXPECT_NEAR(a->clipState(0), 1.0f, 1e-4f);
  EXPECT_EQ(a->clipState(1), 0.0f);

  // Destroying the animated child mid-game leaves the animator harmless.
  GameObject::destroy(door);
  scene.flushDestroyed();
  a->setBool("IsOpen", false);
  step(10);
}

}  // namespace
}  // namespace dg
