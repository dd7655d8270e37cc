/*
 * Checks how the CameraBrain on the main camera chooses among VirtualCamera rigs and blends from
 * one to the next, and how rigs place themselves by orbital or plain follow. Tests set up rigs in
 * a fresh scene, step whole frames and then read positions. A change of priority, target or input
 * shows only after frames() has run, so each check follows a step.
 */
#include <gtest/gtest.h>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

using namespace dg;

namespace {

// At 60 steps a second, frame counts below are times: 15 frames are 0.25 s.
constexpr float kDt = 1.0f / 60.0f;

struct CameraRigs : testing::Test {
  // Declared before the scene, so it is constructed first and destroyed after the scene is gone.
  dgtest::EngineReset reset;
  Scene scene{2, "rigs"};
  Camera* cam = nullptr;
  CameraBrain* brain = nullptr;

  void SetUp() override {
    scene.activate();
    auto* go = scene.createObject("Main Camera");
    go->setTag("MainCamera");
    cam = go->addComponent<Camera>();
    brain = go->addComponent<CameraBrain>();
  }
  // A rig without a follow target stays at this position, which lets the blend tests read progress
  // straight from x.
  VirtualCamera* rig(const char* name, Vec3 at, int priority) {
    auto* go = scene.createObject(name);
    go->transform().setPosition(at);
    auto* v = go->addComponent<VirtualCamera>();
    v->priority = priority;
    return v;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) dgtest::stepFrame(scene, kDt);  // axes and rigs included
  }
  Vec3 camPos() const { return cam->transform().position(); }
};

TEST_F(CameraRigs, HighestPriorityIsLiveAndASwitchBlendsEaseInOut) {
  auto* a = rig("a", Vec3(0, 0, 0), 10);
  auto* b = rig("b", Vec3(10, 0, 0), 5);
  a->fieldOfView = 40.0f;
  b->fieldOfView = 80.0f;
  frames(1);
  EXPECT_EQ(brain->liveRig(), a);
  EXPECT_NEAR(camPos().x, 0.0f, 1e-4f) << "the first rig is cut to, not blended";
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);

  b->priority = 20;  // hand over
  frames(1);
  EXPECT_EQ(brain->liveRig(), b);
  EXPECT_NEAR(camPos().x, 0.0f, 1e-4f) << "a blend starts where the camera is";
  frames(15);  // a quarter of the 1 s blend: ease in-out is still slow here
  EXPECT_GT(camPos().x, 0.5f);
  EXPECT_LT(camPos().x, 2.5f) << "ease in: less than the linear quarter";
  frames(15);
  EXPECT_NEAR(camPos().x, 5.0f, 1e-3f) << "halfway at half time";
  // The field of view moves with the same weight as the position: halfway from 40 to 80 is 60.
  EXPECT_NEAR(cam->fieldOfView, 60.0f, 1e-3f);
  // 15 + 15 + 31 makes 61 frames after the handover, one more than the 60 of the blend, so
  // rounding in the summed time cannot leave it unfinished.
  frames(31);
  EXPECT_NEAR(camPos().x, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 80.0f);
  EXPECT_FALSE(brain->blending());
}

TEST_F(CameraRigs, TiesGoToTheMostRecentlyEnabledAndDisabledRigsStepAside) {
  auto* a = rig("a", Vec3(0, 0, 0), 10);
  auto* b = rig("b", Vec3(10, 0, 0), 10);
  brain->blendTime = 0.0f;  // cuts
  frames(1);
  EXPECT_EQ(brain->liveRig(), b);
  // Off and on again makes a the latest to be enabled, which puts it ahead of b at the same
  // priority of 10.
  a->setEnabled(false);
  a->setEnabled(true);
  frames(1);
  EXPECT_EQ(brain->liveRig(), a);
  EXPECT_NEAR(camPos().x, 0.0f, 1e-4f);
  // Deactivating the whole object takes its rig out of the choice just as disabling the component
  // does.
  a->gameObject().setActive(false);
  frames(1);
  EXPECT_EQ(brain->liveRig(), b);
  GameObject::destroy(&b->gameObject());
  frames(1);
  EXPECT_EQ(brain->liveRig(), nullptr) << "no rig: the camera stays where it was";
  EXPECT_NEAR(camPos().x, 10.0f, 1e-4f);
}

TEST_F(CameraRigs, SwitchDuringABlendContinuesFromWhereTheCameraIs) {
  auto* a = rig("a", Vec3(0, 0, 0), 10);
  auto* b = rig("b", Vec3(10, 0, 0), 5);
  frames(1);
  b->priority = 20;
  // The first of these frames only starts the blend at x = 0; the other 30 are half of its 1 s.
  frames(31);  // halfway to b
  const float mid = camPos().x;
  EXPECT_NEAR(mid, 5.0f, 0.2f);
  b->priority = 0;  // back to a mid-blend
  // The new blend must start from the camera's x of about 5, not from b's place at 10 or a's at 0.
  frames(1);
  EXPECT_NEAR(camPos().x, mid, 1e-3f) << "no jump at the second switch";
  frames(61);
  EXPECT_NEAR(camPos().x, 0.0f, 1e-4f);
  EXPECT_EQ(brain->liveRig(), a);
}

TEST_F(CameraRigs, OrbitalBodySitsAtTheOffsetInTheTargetsHeadingFrame) {
  auto* target = scene.createObject("car");
  target->transform().setPosition(Vec3(10, 0, 5));
  auto* v = rig("intro", Vec3(0), 10);
  v->follow = &target->transform();
  OrbitalFollow& o = v->addOrbitalFollow();
  o.followOffset = Vec3(0, 4, -10);
  // With yaw 90 the offset (0, 4, -10) turns to (-10, 4, 0), and adding the car's (10, 0, 5) gives
  // (0, 4, 5). A bias of 180 turns it to (0, 4, 10), which gives (10, 4, 15).
  const struct {
    float yaw, pitch, bias;
    Vec3 expected;
  } rows[] = {
      {0, 0, 0, {10, 4, -5}},    // behind the car, which faces +z
      {90, 0, 0, {0, 4, 5}},     // car faces +x: behind is -x
      {0, 0, 180, {10, 4, 15}},  // bias 180: in front, looking back at it
      {0, 0, 90, {0, 4, 5}},     // bias turns like yaw does
      {90, 30, 0, {0, 4, 5}},    // the car's pitch does not tilt the frame
  };
  for (const auto& r : rows) {
    target->transform().setRotation(math::euler(r.pitch, r.yaw, 0));
    o.headingBias = r.bias;
    frames(1);
    const Vec3 p = v->transform().position();
    EXPECT_NEAR(p.x, r.expected.x, 1e-3f) << "yaw " << r.yaw << " bias " << r.bias;
    EXPECT_NEAR(p.y, r.expected.y, 1e-3f) << "yaw " << r.yaw << " bias " << r.bias;
    EXPECT_NEAR(p.z, r.expected.z, 1e-3f) << "yaw " << r.yaw << " bias " << r.bias;
    // The rig looks at what it follows.
    const Vec3 toTarget = glm::normalize(target->transform().position() - p);
    // A dot product of unit vectors above 0.9999 means less than one degree between them.
    EXPECT_GT(glm::dot(v->transform().forward(), toTarget), 0.9999f);
    EXPECT_NEAR(camPos().x, p.x, 1e-3f) << "the main camera follows the live rig";
  }
}

TEST_F(CameraRigs, OrbitalInputAxisTurnsTheRigOnlyWhenNamed) {
  auto* target = scene.createObject("car");
  auto* v = rig("orbit", Vec3(0), 10);
  v->follow = &target->transform();
  OrbitalFollow& o = v->addOrbitalFollow();
  o.followOffset = Vec3(0, 0, -10);
  // The key stays down through both halves, so the axis name is the only thing that differs.
  Input::injectKey("Right", true);
  frames(30);
  EXPECT_NEAR(v->transform().position().z, -10.0f, 1e-3f) << "empty axis name: no input";
  o.inputAxisName = "Horizontal";
  frames(30);
  EXPECT_GT(o.inputValue, 10.0f);
  // A positive yaw moves the offset (0, 0, -10) to x = -10 * sin(yaw), which passes -1 at about 6
  // degrees.
  EXPECT_LT(v->transform().position().x, -1.0f)
      << "positive input turns the offset like a positive yaw";
  Input::injectKey("Right", false);
}

TEST_F(CameraRigs, PlainFollowDampsTowardTheOffsetAndSnapsOnEnable) {
  auto* target = scene.createObject("car");
  auto* v = rig("chase", Vec3(0), 10);
  v->follow = &target->transform();
  v->followOffset = Vec3(0, 3, -8);
  v->damping = 0.5f;
  frames(1);
  EXPECT_NEAR(v->transform().position().z, -8.0f, 1e-4f) << "first frame snaps";
  // The goal jumps from z = -8 to 20 - 8 = 12, and one damped frame must land strictly between the
  // two.
  target->transform().setPosition(Vec3(0, 0, 20));
  frames(1);
  const float z1 = v->transform().position().z;
  EXPECT_GT(z1, -8.0f);
  EXPECT_LT(z1, 12.0f) << "damped: not there at once";
  // 120 frames are 2 s, four times the damping of 0.5, enough to come within 0.01 of the goal.
  frames(120);
  EXPECT_NEAR(v->transform().position().z, 12.0f, 1e-2f);
}

}  // namespace
