// The keyboard wheel-collider car: steering, throttle and brakes on the wheels, the hard brake's
// lock and grip, the boost, the readouts and the wheel models, on a real headless world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Assets/CarController.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/FrameStepper.h"

using dg::Input;
using dg::Vec3;

namespace {

// One frame at 60 Hz, the default step of frame() and frames(): frames(60) is about a second of
// game time, and the expected steering angles below are worked out for it.
constexpr float kDt = 1.0f / 60.0f;
bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A test calls build(), changes the controller's fields if it needs to, activates the scene itself
// or through settle(), then gives input and steps frames. `reset_` is declared before `scene`, so
// it is constructed first and destroyed last.
class CarControllerTest : public ::testing::Test {
 protected:
  gametest::StateReset reset_;
  dg::Scene scene{7, "wheelcar-test"};
  CarController* car = nullptr;
  dg::Rigidbody* body = nullptr;
  // The index means the same corner here, in `models` and in the mounts of build(), so wheel i and
  // model i can be compared directly.
  dg::WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right
  dg::Transform* models[4] = {};
  dg::Text* speed = nullptr;
  dg::Text* motor = nullptr;
  dg::Text* brake = nullptr;
  dg::Text* friction = nullptr;
  // Filled by the log sink with each message that is not Info; tests check its size to catch a
  // warning repeated every frame.
  std::vector<std::string> warnings;
  int sink = -1;
  dg::FrameClock frameClock;
  // Keys wait here until the next frame() injects them in the order they were queued. Only the
  // name pointer is kept, so pass string literals.
  std::vector<std::pair<const char*, bool>> queuedKeys;

  CarControllerTest() {
    // The sink captures `this`, so it has to be removed before the fixture goes away; the
    // destructor does that with the id kept here.
    sink = dg::Log::addSink([this](dg::LogLevel level, const char* text) {
      if (level != dg::LogLevel::Info) warnings.emplace_back(text);
    });
  }
  ~CarControllerTest() override {
    // The scene unloads while the sink and `warnings` still exist, so a message logged during the
    // unload has somewhere to go.
    scene.unload();
    dg::Log::removeSink(sink);
  }

  /// A ground box, a 1 t car with four wheels and their models, the readouts and the controller.
  /// `height` lifts the car; far up, the wheels never touch and only the boost moves the body.
  void build(float height = 1.0f) {
    dg::GameObject* ground = scene.createObject("Ground");
    // The box is 1 thick and centred at y = -0.5, which puts its top face at y = 0; `height` is
    // therefore the car root's height above the ground.
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<dg::BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});

    dg::GameObject* root = scene.createObject("Car");
    root->transform().setPosition({0.0f, height, 0.0f});
    body = root->addComponent<dg::Rigidbody>();
    body->setMass(1000.0f);
    auto* hull = root->addComponent<dg::BoxCollider>();
    hull->setSize({1.8f, 0.5f, 4.0f});
    // Half the hull's height is 0.25, so its underside sits 0.05 above the root and the wheel
    // mounts, leaving the wheels to reach the ground first.
    hull->setCenter({0.0f, 0.3f, 0.0f});
    // Negative x is left and positive z is front, in the order that `wheels` documents.
    const Vec3 mounts[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      dg::GameObject* w = scene.createObject("Wheel", &root->transform());
      w->transform().setPosition(root->transform().position() + mounts[i]);
      wheels[i] = w->addComponent<dg::WheelCollider>();
      wheels[i]->radius = 0.35f;
      // The model is a sibling of the wheel object, not the same one, so posing the model leaves
      // the collider's mount where it is.
      dg::GameObject* m = scene.createObject("WheelModel", &root->transform());
      m->transform().setPosition(root->transform().position() + mounts[i]);
      models[i] = &m->transform();
    }
    speed = text("Speed");
    motor = text("MotorTork");
    brake = text("FrenTork");
    friction = text("FrenFriction");

    // The scene is still inactive when build() returns, so a test can replace or clear any of
    // these references and tuning values before the controller runs its first frame.
    car = root->addComponent<CarController>();
    car->frontLeftWheel = wheels[0];
    car->frontRightWheel = wheels[1];
    car->rearLeftWheel = wheels[2];
    car->rearRightWheel = wheels[3];
    car->frontLeftTransform = models[0];
    car->frontRightTransform = models[1];
    car->rearLeftTransform = models[2];
    car->rearRightTransform = models[3];
    car->speedText = speed;
    car->motorTorkText = motor;
    car->frenTorkText = brake;
    car->frenFrictionText = friction;
    car->rb = body;
  }
  dg::Text* text(const char* name) {
    return dg::RectTransform::create(scene, name, nullptr)->gameObject().addComponent<dg::Text>();
  }

  /// One engine frame; the queued keys are its input.
  void frame(float dt = kDt) {
    // The keys go in from inside the step, as that frame's input. Clearing the queue makes each
    // entry count once; a key then stays down until its release is queued.
    dgtest::stepFrame(frameClock, scene, dt, [this] {
      for (auto& [name, down] : queuedKeys) Input::injectKey(name, down);
      queuedKeys.clear();
    });
  }
  void frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  void key(const char* name, bool down) { queuedKeys.emplace_back(name, down); }

  /// Pins one axis at `value` (the other at 0) for the next frames: the axes no longer follow
  /// the keys' smoothing.
  /// The keys stay held as the axis says, for when the axes follow them again.
  void setAxis(const char* name, float value) {
    const bool horizontal = std::string(name) == "Horizontal";
    // All four keys are let go first, so that a direction held by an earlier call does not linger.
    // This goes straight to Input, not through the queue that key() fills.
    for (const char* k : {"Left", "Right", "Up", "Down"}) Input::injectKey(k, false);
    if (value != 0.0f)
      Input::injectKey(horizontal ? (value > 0 ? "Right" : "Left") : (value > 0 ? "Up" : "Down"),
                       true);
    // Both axes are pinned on each call, so setting one also zeroes the other. The pins last until
    // Input::releaseAxes(), and keys queued meanwhile do not move the axes.
    Input::pinAxis("Horizontal", horizontal ? value : 0.0f);
    Input::pinAxis("Vertical", horizontal ? 0.0f : value);
  }
  /// Frames until the car rests on its springs.
  void settle() {
    scene.activate();
    // Both axes stay pinned at 0 afterwards; a test that goes on to drive with keys must call
    // Input::releaseAxes() first.
    setAxis("Vertical", 0.0f);
    frames(90);
  }
};

}  // namespace

// -- Steering ---------------------------------------------------------------------------------

TEST_F(CarControllerTest, SteeringEasesTowardTheAxisAndSnapsStraightWhenReleased) {
  struct Case {
    const char* what;
    float before, h, dt, maxAngle, expected;
  };
  // The eased rows fit a step of 20 * dt of the gap, capped at 1. At 1/60 s that is a third: from
  // -9 toward -30 the gap is -21, so the angle moves by -7 to -16. At 0.1 s the factor would be 2
  // and the cap lands it on 30. A released right turn from 1.2 would ease to 0.8, which is below 1
  // and becomes 0.
  const Case cases[] = {
      {"full right at 60 fps closes a third of the gap", 0.0f, 1.0f, kDt, 30.0f, 10.0f},
      {"half left", 0.0f, -0.5f, kDt, 30.0f, -5.0f},
      {"released right turn returns smoothly", 9.0f, 0.0f, kDt, 30.0f, 6.0f},
      {"released right turn below 1 goes straight", 1.2f, 0.0f, kDt, 30.0f, 0.0f},
      {"released left turn goes straight at once", -9.0f, 0.0f, kDt, 30.0f, 0.0f},
      {"held left keeps its negative angle", -9.0f, -1.0f, kDt, 30.0f, -16.0f},
      {"a long frame reaches the target, no overshoot", 0.0f, 1.0f, 0.1f, 30.0f, 30.0f},
      {"paused frame keeps the angle", 9.0f, 0.0f, 0.0f, 30.0f, 9.0f},
      {"no steering range", 0.0f, 1.0f, kDt, 0.0f, 0.0f},
  };
  build();
  scene.activate();
  for (const Case& c : cases) {
    // Writing the starting angle directly makes each row independent of where the row before it
    // ended.
    car->steering = c.before;
    car->maxSteeringAngle = c.maxAngle;
    setAxis("Horizontal", c.h);
    frame(c.dt);
    EXPECT_NEAR(car->steering, c.expected, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(wheels[0]->steerAngle(), car->steering) << c.what;
    EXPECT_FLOAT_EQ(wheels[1]->steerAngle(), car->steering) << c.what;
    EXPECT_FLOAT_EQ(wheels[2]->steerAngle(), 0.0f) << c.what << ": rear wheels never steer";
    EXPECT_FLOAT_EQ(wheels[3]->steerAngle(), 0.0f) << c.what;
  }
}

// Here the axis follows the keys with its own smoothing, unlike the pinned axis above, so two
// easings run one after the other. Right and left differ because a positive angle eases back while
// a negative one drops to 0 once the axis reads 0.
TEST_F(CarControllerTest, ReleasedKeysLetARightTurnLagButSnapALeftTurnWhenTheAxisReachesZero) {
  build();
  scene.activate();
  struct Case {
    const char* key;
    bool straightWhenAxisZero;
  };
  for (const Case c : {Case{"Right", false}, Case{"Left", true}}) {
    key(c.key, true);
    frames(60);
    EXPECT_NEAR(std::fabs(car->steering), 30.0f, 0.01f) << c.key;
    key(c.key, false);
    float last = car->steering;
    int guard = 0;
    // The guard bounds the loop: if the axis never reached 0, the count would pass 100 and the
    // assertion after the loop would fail instead of the test hanging.
    while (Input::getAxis("Horizontal") != 0.0f && guard++ < 100) {
      frame();
      // Magnitudes are compared so that one check serves both directions; the small margin allows
      // for float rounding.
      EXPECT_LE(std::fabs(car->steering), std::fabs(last) + 1e-4f)
          << c.key << ": returns monotonically";
      last = car->steering;
    }
    ASSERT_LT(guard, 100);
    if (c.straightWhenAxisZero) {
      EXPECT_EQ(car->steering, 0.0f) << "left turn straight on the first frame the axis reads 0";
    } else {
      EXPECT_GT(car->steering, 1.0f) << "right turn still easing back when the axis reads 0";
      // Twenty frames are ample: losing a third per frame, even the full 30 degrees falls to about
      // 0.78 after nine frames, under the limit of 1 where the angle becomes exactly 0.
      frames(20);
      EXPECT_EQ(car->steering, 0.0f);
    }
  }
}

// -- Throttle and brakes ----------------------------------------------------------------------

TEST_F(CarControllerTest, AxisAndSpaceSetTorquesDampingAndGrip) {
  struct Case {
    const char* what;
    bool space;
    // The inputs are the axis and the two torque settings, and the next line holds the results.
    // Half reverse gives -0.5 * 1500 = -750 on each rear wheel, and coasting gives 3000 / 4 = 750
    // on all four.
    float v, maxMotor, brakeTorque;
    float rearMotor, brakeAll, drag, stiffness;
  };
  // Every wheel's forward stiffness is 2 before the frame, the drag 0.5.
  const Case cases[] = {
      {"full throttle", false, 1.0f, 1500, 3000, 1500, 0, 0, 2},
      {"half reverse", false, -0.5f, 1500, 3000, -750, 0, 0, 2},
      {"coasting brakes a quarter and damps", false, 0.0f, 1500, 3000, 0, 750, 1, 2},
      {"any throttle removes the coasting brake, even without torque", false, 1.0f, 0, 3000, 0, 0,
       0, 2},
      {"hard brake cuts the motor, brakes fully, grips 3", true, 1.0f, 1500, 3000, 0, 3000, 0.5f,
       3},
      {"hard brake without brake torque resets the grip", true, 0.0f, 1500, 0, 0, 0, 0.5f, 1},
      {"negative brake torque is no brake", false, 0.0f, 1500, -400, 0, 0, 1, 2},
  };
  build();
  settle();
  for (const Case& c : cases) {
    car->maxMotorTorque = c.maxMotor;
    car->brakeTorque = c.brakeTorque;
    // No branch writes 0.5 as drag or 2 as stiffness, so finding them after the frame proves that
    // the controller left the value alone. The hard brake rows rely on this for the drag, the
    // others for the grip.
    body->setDrag(0.5f);
    for (dg::WheelCollider* w : wheels) w->setForwardStiffness(2.0f);
    setAxis("Vertical", c.v);
    key("Space", c.space);
    frame();
    EXPECT_FLOAT_EQ(wheels[0]->motorTorque(), 0.0f) << c.what << ": front wheels are not driven";
    EXPECT_FLOAT_EQ(wheels[1]->motorTorque(), 0.0f) << c.what;
    EXPECT_NEAR(wheels[2]->motorTorque(), c.rearMotor, 1e-3f) << c.what;
    EXPECT_NEAR(wheels[3]->motorTorque(), c.rearMotor, 1e-3f) << c.what;
    for (dg::WheelCollider* w : wheels) {
      EXPECT_NEAR(w->brakeTorque(), c.brakeAll, 1e-3f) << c.what;
      EXPECT_FLOAT_EQ(w->forwardStiffness(), c.stiffness) << c.what;
    }
    EXPECT_FLOAT_EQ(body->drag(), c.drag) << c.what;
    frame();  // the readouts come before the drive step, so they show the last frame's values
    // The input has not changed since the frame before, so the torques the wheels hold now equal
    // those the readouts were made from.
    EXPECT_EQ(motor->text(), CarController::decimalReadout(wheels[2]->motorTorque())) << c.what;
    EXPECT_EQ(brake->text(), CarController::decimalReadout(wheels[2]->brakeTorque())) << c.what;
    EXPECT_EQ(friction->text(), CarController::decimalReadout(c.stiffness)) << c.what;
    // This is only queued. The next row's own Space entry comes after it in the same frame and so
    // decides whether the key is down.
    key("Space", false);
  }
}

TEST_F(CarControllerTest, DrivesForwardStopsUnderTheHardBrakeAndKeepsItsGrip) {
  build();
  settle();
  // settle() left the axes pinned at 0; without this release the Up key would not reach the
  // throttle.
  Input::releaseAxes();
  key("Up", true);
  frames(180);
  EXPECT_GT(body->velocity().z, 4.0f) << "Vertical = 1 drives forward";
  EXPECT_GT(body->transform().position().z, 5.0f);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.2f) << "straight ahead";
  EXPECT_GT(wheels[2]->rpm(), 0.0f);
  // The factor 3.6 turns m/s into km/h, so the 4 m/s required above already reads 14 km/h.
  EXPECT_EQ(speed->text(), CarController::speedReadout(body->speed() * 3.6f));
  EXPECT_NE(speed->text(), "0 km/h");

  key("Up", false);
  key("Space", true);
  // One frame is too short to stop the car, so zero rpm here comes from the wheels being locked
  // and not from the car standing still.
  frame();
  for (dg::WheelCollider* w : wheels) EXPECT_EQ(w->rpm(), 0.0f) << "spin stopped each frame";
  frames(180);
  EXPECT_LT(body->speed(), 0.1f) << "stopped under the hard brake";
  EXPECT_EQ(speed->text(), "0 km/h");

  key("Space", false);
  frames(30);
  // Releasing Space ends the full braking but does not restore the stiffness: the coasting branch
  // leaves it at the 3 that the hard brake wrote.
  for (dg::WheelCollider* w : wheels)
    EXPECT_FLOAT_EQ(w->forwardStiffness(), 3.0f) << "grip stays raised";
  EXPECT_FLOAT_EQ(wheels[0]->brakeTorque(), 750.0f) << "back to the coasting brake";
}

TEST_F(CarControllerTest, CoastingSlowsTheCarDown) {
  build();
  settle();
  Input::releaseAxes();
  key("Up", true);
  frames(120);
  key("Up", false);
  frames(30);  // the axis falls back to 0
  const float rolling = body->speed();
  // A car that hardly moved would make the ratio below meaningless, so the test first insists on
  // real speed.
  ASSERT_GT(rolling, 1.0f);
  frames(60);
  EXPECT_LT(body->speed(), rolling * 0.7f);
}

// -- Boost ------------------------------------------------------------------------------------

TEST_F(CarControllerTest, BoostAddsTheSameSpeedAtAnyFrameRateAndStacks) {
  struct Case {
    const char* what;
    float dt;
    int presses;
    bool space;
    float timeScale;
    // At 60 fps the boost pushes 30 times by 0.1, at 30 fps 15 times by 0.2, and both give 3 m/s.
    // Two presses add up to 6.
    float expected;  // m/s along forward after the boosts, 0.1 m/s per 1/60 s for 0.5 s
  };
  const Case cases[] = {
      {"60 fps", kDt, 1, false, 1.0f, 3.0f},
      {"30 fps", 1.0f / 30.0f, 1, false, 1.0f, 3.0f},
      {"two boosts run side by side", kDt, 2, false, 1.0f, 6.0f},
      {"boost while braking", kDt, 1, true, 1.0f, 3.0f},
      {"paused game pushes nothing", kDt, 1, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from a fresh world. The old scene goes first, then the shared state is
    // reset, and gravity is switched off after that reset. build() then reassigns every object
    // pointer of the fixture.
    scene.unload();
    gametest::resetAll();
    dg::Physics::setGravity({0.0f, 0.0f, 0.0f});
    build(50.0f);  // wheels in the air: only the boost moves the body
    scene.activate();
    setAxis("Vertical", 1.0f);  // throttle keeps the coasting damping off
    car->VarexHiz = 0.1f;
    car->VarexSure = 0.5f;
    dg::Time::timeScale = c.timeScale;
    key("Space", c.space);
    // Each press gets a frame of its own. The release is queued after that frame and goes in with
    // the next press, release first, so the second press counts as a new one.
    for (int i = 0; i < c.presses; ++i) {
      key("G", true);
      frame(c.dt);
      key("G", false);
    }
    // About one second of frames, twice the boost's length, so each boost has run out before the
    // speed is read.
    frames(static_cast<int>(1.0f / c.dt), c.dt);
    // The tolerance is one frame's push, since the boost may end a frame early or late: 0.1 at 60
    // fps, 0.2 at 30 fps or with two presses.
    const float step = 0.1f * c.dt * 60.0f * static_cast<float>(c.presses);
    EXPECT_NEAR(body->velocity().z, c.expected, step + 1e-3f);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
    dg::Time::timeScale = 1.0f;
    key("Space", false);
  }
}

// -- Wheel models and readouts ----------------------------------------------------------------

TEST_F(CarControllerTest, EachWheelModelTakesItsOwnColliderPose) {
  build();
  settle();
  // Steering and then driving gives the wheels different poses to copy. Right is still held after
  // the axes are released, so the car keeps turning while Up moves it.
  setAxis("Horizontal", 1.0f);
  frames(20);
  Input::releaseAxes();
  key("Up", true);
  frames(60);
  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    dg::Quat q;
    wheels[i]->getWorldPose(p, q);
    EXPECT_LT(glm::distance(models[i]->position(), p), 1e-4f) << "wheel " << i;
    EXPECT_LT(dg::math::angle(models[i]->rotation(), q), 0.01f) << "wheel " << i;
  }
  // The mounts are 1.8 apart across the car, so even steered and sprung front wheels stay more
  // than 1 apart.
  EXPECT_GT(glm::distance(models[0]->position(), models[1]->position()), 1.0f)
      << "not all on one pose";
}

// Writing a wheel's pose back to the collider's own transform would shift the mount that the next
// pose starts from. The controller has to skip such a model and say so once, not on each of the 30
// frames.
TEST_F(CarControllerTest, AModelOnTheColliderItselfIsLeftAloneWithOneWarning) {
  build();
  car->frontLeftTransform = &wheels[0]->transform();
  // The local position is compared because the car itself falls and moves during the run.
  const Vec3 mount = wheels[0]->transform().localPosition();
  scene.activate();
  frames(30);
  EXPECT_LT(glm::distance(wheels[0]->transform().localPosition(), mount), 1e-5f);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("wheel model"), std::string::npos);
}

TEST(CarControllerReadout, SpeedRoundsHalvesToEvenAndNumbersArePlain) {
  struct SpeedCase {
    float kmh;
    const char* text;
  };
  // The ties show the rounding rule: 44.5 goes down to 44 and 45.5 up to 46, both even. A small
  // negative speed must not print "-0", and a speed that is not finite reads as 0.
  const SpeedCase speeds[] = {
      {0.0f, "0 km/h"},  {44.5f, "44 km/h"}, {45.5f, "46 km/h"},   {57.3f, "57 km/h"},
      {-0.3f, "0 km/h"}, {NAN, "0 km/h"},    {INFINITY, "0 km/h"},
  };
  for (const SpeedCase& c : speeds) EXPECT_EQ(CarController::speedReadout(c.kmh), c.text) << c.kmh;
  struct NumberCase {
    float value;
    const char* text;
  };
  // Whole numbers carry no decimal point, fractions keep just the digits they need, and the sign
  // is kept for reverse torque.
  const NumberCase numbers[] = {{1500.0f, "1500"}, {375.0f, "375"}, {3.0f, "3"},
                                {0.25f, "0.25"},   {0.0f, "0"},     {-750.0f, "-750"}};
  for (const NumberCase& c : numbers)
    EXPECT_EQ(CarController::decimalReadout(c.value), c.text) << c.value;
}

// -- Zero and missing values ------------------------------------------------------------------

TEST_F(CarControllerTest, ZeroTuningAndMissingPartsStayFinite) {
  struct Case {
    const char* what;
    bool wheelsAndBody;
    float hiz, sure;
    // The exact number of messages expected over the whole row, so a warning logged on every frame
    // fails as surely as a missing one.
    size_t warnings;
  };
  const Case cases[] = {
      {"all tuning zero", true, 0.0f, 0.0f, 0},
      {"boost of unusable values", true, NAN, INFINITY, 1},
      {"nothing assigned", false, 0.1f, 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.unload();
    gametest::resetAll();
    // Cleared after the unload and the reset, so messages from the row before are not counted in
    // this one.
    warnings.clear();
    build();
    car->maxMotorTorque = 0.0f;
    car->maxSteeringAngle = 0.0f;
    car->brakeTorque = 0.0f;
    car->VarexHiz = c.hiz;
    car->VarexSure = c.sure;
    if (!c.wheelsAndBody) {
      // This empties only the controller's references. The wheels and the body stay in the scene,
      // which is why the fixture's own pointers can still be read below.
      car->frontLeftWheel.reset();
      car->frontRightWheel.reset();
      car->rearLeftWheel.reset();
      car->rearRightWheel.reset();
      car->rb.reset();
    }
    scene.activate();
    Input::releaseAxes();
    key("Up", true);
    key("Right", true);
    key("G", true);
    // A frame of zero length comes first, with throttle, steering and boost all pressed: a
    // division by the frame time would show up as a value that is not finite.
    frame(0.0f);
    frames(30);
    // The row then passes through the hard brake and, after the release, through coasting, so each
    // drive branch meets the zero or absent values.
    key("Space", true);
    frames(30);
    key("Space", false);
    key("Up", false);
    key("Right", false);
    frames(30);
    EXPECT_TRUE(std::isfinite(car->steering));
    EXPECT_TRUE(finite(body->transform().position()));
    EXPECT_TRUE(finite(body->velocity()));
    for (dg::Transform* m : models) EXPECT_TRUE(finite(m->position()));
    for (dg::Text* t : {motor, brake, friction})
      EXPECT_EQ(t->text().find("nan"), std::string::npos);
    EXPECT_EQ(warnings.size(), c.warnings);
  }
}
