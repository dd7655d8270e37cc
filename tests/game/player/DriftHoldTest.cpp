// Both tracks loaded whole, headless: the car is set on the road before a corner at speed and
// the wheel held at a fixed angle through it. At about half lock one drift lasts the corner,
// with the multiplier rising, the marks laid and the screech up; letting the wheel back ends it
// and the car never spins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Assets/CarAudioManager.h"
#include "Assets/CarVoice.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "GameContext.h"
#include "content/tracks/TrackData.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/LineRenderer.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

struct Corner {
  const char* name;
  int scene;
  int entry;    // centre point where the wheel goes over
  float side;   // +1 a left-hander, -1 a right-hander (anglePass is positive to the left)
  float wheel;  // degrees of wheel held through the corner
};

struct DriftRun {
  float longest = 0.0f;  // seconds of the longest drift while the wheel was held
  int drifts = 0;        // drift starts while the wheel was held
  int peakMultiplier = 0;
  float maxSlip = 0.0f;   // largest angle between the velocity and the car's own heading
  int marks = 0;          // tyre mark points laid during the longest drift
  float quietest = 1.0f;  // lowest screech volume (of its ceiling) once the drift was 0.3 s old
  bool endedAfterRelease = false;
};

class DriftHold : public ::testing::TestWithParam<Corner> {
 protected:
  gametest::GameContext game{"drift"};

  void frames(int n) { game.frame(n); }

  DriftRun drive(const Corner& c, float speed, float holdSeconds) {
    DriftRun out;
    if (!game.start(game.sceneOptions(c.scene))) return out;
    content::TrackData track;
    if (!track.load(std::string(DG_CONTENT_DIR) + "/tracks/track" + std::to_string(c.scene) +
                    ".json"))
      return out;
    RaceCarController* car = nullptr;
    for (int i = 0; i < 60 * 20; ++i) {
      frames(1);
      car = RaceCarController::instance.get();
      if (car && car->isActiveAndEnabled()) break;
    }
    if (!car || !car->isActiveAndEnabled()) return out;
    PlayerSO& p = *car->Player;
    dg::Rigidbody* rb = p.CarRB.get();
    // On the centre line, 30 m before the entry, heading along the road at speed.
    const int from = track.wrap(c.entry - 5);
    const dg::Vec3 t = track.tangent(from);
    dg::Transform& tr = car->transform();
    tr.setPosition(track.centre[static_cast<size_t>(from)] + dg::Vec3(0, 0.6f, 0));
    tr.setRotation(dg::math::lookRotation(t, dg::math::kUp));
    rb->setVelocity(t * speed);
    car->GiveGas();
    frames(5 * 6);  // to the entry, wheel straight
    // The finger holds the wheel where it is: the angle is put back before every frame's
    // steering is read.
    float held = c.side * c.wheel;
    game.engine().addFrameHook([&held] { SteeringWheelController::anglePass = held; });
    float current = 0.0f;
    for (int i = 0; i < static_cast<int>(holdSeconds * 60.0f); ++i) {
      const bool was = p.isDrifting;
      frames(1);
      if (p.isDrifting && !was) ++out.drifts;
      current = p.isDrifting ? current + 1.0f / 60.0f : 0.0f;
      if (current > out.longest) {
        out.longest = current;
        out.marks = p.tyreTrail ? p.tyreTrail->positionCount() : 0;
      }
      out.peakMultiplier = std::max(out.peakMultiplier, DriftTraces::multiplier);
      if (current >= 0.3f)
        if (CarAudioManager* audio = CarAudioManager::instance.get())
          if (const CarVoice* voice = audio->gameObject().getComponent<CarVoice>();
              audio->Tires && voice && voice->screechVolume > 0.0f)
            out.quietest = std::min(out.quietest, audio->Tires->volume() / voice->screechVolume);
      const dg::Vec3 v = rb->velocity();
      out.maxSlip = std::max(out.maxSlip, RaceCarController::headingAngle(v, tr.forward()));
    }
    // Let the wheel go: the drift ends within a moment.
    held = 0.0f;
    frames(30);
    out.endedAfterRelease = !p.isDrifting;
    return out;
  }
};

TEST_P(DriftHold, AboutHalfLockHoldsOneDriftThroughTheCorner) {
  const Corner c = GetParam();
  const DriftRun r = drive(c, 30.0f, 1.3f);
  EXPECT_GE(r.longest, 1.0f);
  EXPECT_EQ(r.drifts, 1) << "the drift broke up";
  // One count at once and one every 0.1 s: a second of drift is worth 10 or more.
  EXPECT_GE(r.peakMultiplier, 10);
  // A point every half metre at 30 m/s and more.
  EXPECT_GE(r.marks, 40);
  // The screech follows the slide (a narrower one sings softer) and a held drift keeps it
  // heard all through.
  EXPECT_GT(r.quietest, 0.2f) << "the screech dropped out";
  EXPECT_LT(r.maxSlip, 45.0f) << "the car spun";
  EXPECT_TRUE(r.endedAfterRelease);
}

// Track 2's first sweeper is a long right-hander after the back straight; track 3's long left
// sweeper comes after the hairpin, heading back toward the lap line.
INSTANTIATE_TEST_SUITE_P(Corners, DriftHold,
                         ::testing::Values(Corner{"Track2FirstSweeperHalf", 2, 60, -1.0f, 90.0f},
                                           Corner{"Track2FirstSweeperLess", 2, 60, -1.0f, 70.0f},
                                           Corner{"Track2FirstSweeperMore", 2, 60, -1.0f, 100.0f},
                                           Corner{"Track3LongSweeperHalf", 3, 160, 1.0f, 90.0f},
                                           Corner{"Track3LongSweeperLess", 3, 160, 1.0f, 70.0f},
                                           Corner{"Track3LongSweeperMore", 3, 160, 1.0f, 105.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
