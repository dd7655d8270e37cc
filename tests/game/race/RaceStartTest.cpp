// The start sequence: orbit, countdown and release timing.
#include <memory>

#include "RaceFixture.h"
#include "engine/core/Time.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Stands in for the driving component: only its enabled flag matters here.
struct Released : dg::Component {};

// One start sequence in its own scene. The scene owns the objects, so the raw pointers are good
// only as long as this struct lives.
struct Start {
  std::unique_ptr<dg::Scene> scene = std::make_unique<dg::Scene>(2, "race");
  GameManager* gm = nullptr;
  Released* driver = nullptr;
  dg::VirtualCamera* rig = nullptr;
  dg::Text* countText = nullptr;

  Start(float turnSeconds, int countDown) {
    gametest::resetAll();
    driver = scene->createObject("Driver")->addComponent<Released>();
    // Must start disabled: the enabled flag is the release signal, and a driver already on would
    // count as released on the first frame.
    driver->setEnabled(false);
    rig = scene->createObject("IntroRig")->addComponent<dg::VirtualCamera>();
    rig->priority = 20;
    rig->addOrbitalFollow().followOffset = {0, 2, -6};
    countText = dg::RectTransform::create(*scene, "CountDownText", nullptr)
                    ->gameObject()
                    .addComponent<dg::Text>();
    gm = scene->createObject("GameManager")->addComponent<GameManager>();
    gm->scriptsToEnable.emplace_back(driver);
    gm->virtualCamera = rig;
    gm->CountDownText = countText;
    gm->turnSeconds = turnSeconds;
    gm->countDown = countDown;
    // Activated last, so the manager already has its references and timings when the sequence
    // begins.
    scene->activate();
  }
  /// Game time at which the driver was enabled, or -1.
  double runUntilReleased(double limit) {
    // The limit is turned into 60 Hz frames, so 12 s gives at most 720 steps.
    for (int f = 0; f < static_cast<int>(limit * 60); ++f) {
      dgtest::stepFrame(*scene);
      if (driver->enabled()) return dg::Time::time;
    }
    return -1.0;
  }
};

using StartSequence = racetest::RaceWorld;

TEST_F(StartSequence, ReleaseComesAfterWaitOrbitCountdownAndHalfSecond) {
  struct Case {
    float turnSeconds;
    int countDown;
    // The normal start adds a 1 s wait, 3 s of orbit, 3 s of countdown and 0.5 s on GO!, giving
    // 7.5.
    double release;  // game seconds from the first frame
    const char* note;
  } cases[] = {
      {3.0f, 3, 1 + 3 + 3 + 0.5, "normal start"},
      {0.0f, 3, 1 + 0 + 3 + 0.5, "no orbit: the countdown starts 1 s after the first frame"},
      {-2.0f, 2, 1 + 0 + 2 + 0.5, "a negative orbit plays no orbit frame"},
      {2.0f, 0, 1 + 2 + 0.5, "countdown 0 shows GO! at once"},
      {1.0f, -3, 1 + 1 + 1.0 / 60, "a wait that is not positive releases on the next frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    racetest::EventLog log;
    Start s(c.turnSeconds, c.countDown);
    // A run that never releases gives -1 here, which no expected time is near, so the check below
    // fails without a separate test.
    const double t = s.runUntilReleased(12.0) - 1.0 / 60;  // the first frame ends at 1/60
    // One frame of slack: waits resume in the first frame at or past their time.
    EXPECT_NEAR(t, c.release, 1.5 / 60) << "released at " << t;
    EXPECT_EQ(s.rig->priority, 0);
    EXPECT_EQ(s.countText->text(), "GO!");
    EXPECT_EQ(log.count("start"), 1);
  }
}

TEST_F(StartSequence, OrbitEndsBehindTheCarAndCountdownStepsOncePerSecond) {
  racetest::EventLog log;
  Start s(2.0f, 3);
  dg::OrbitalFollow* orbit = s.rig->orbital();
  dgtest::stepFrame(*s.scene);
  EXPECT_FLOAT_EQ(orbit->headingBias, 180.0f);
  EXPECT_TRUE(orbit->inputAxisName.empty());
  dgtest::stepSeconds(*s.scene, 1.0 + 1.0);  // the wait and half of the orbit
  // The heading turns from 180 to 0 in 2 s, or 1.5 degrees a frame, so the tolerance of 6 is four
  // frames.
  EXPECT_NEAR(orbit->headingBias, 90.0f, 6.0f);
  // Now 3.1 s past the first frame: the orbit ended at 3.0 and the first number has just appeared.
  // The extra 0.1 s keeps later checks clear of the changes at 4, 5 and 6 s.
  dgtest::stepSeconds(*s.scene, 1.1);
  EXPECT_FLOAT_EQ(orbit->headingBias, 0.0f);
  EXPECT_EQ(orbit->followOffset, dg::Vec3(0, 4, -10));
  EXPECT_EQ(s.countText->text(), "3");
  dgtest::stepSeconds(*s.scene, 1.0);
  EXPECT_EQ(s.countText->text(), "2");
  dgtest::stepSeconds(*s.scene, 2.0);
  EXPECT_EQ(s.countText->text(), "GO!");
  // One event each for 3, 2, 1 and GO!.
  EXPECT_EQ(log.count("countdown"), 4);
}

TEST_F(StartSequence, HDuringTheCountdownEndsTheRaceAndReleasesNothing) {
  Start s(1.0f, 3);
  // The wait and orbit end at 2.0 s, so H lands half a second into the countdown.
  dgtest::stepSeconds(*s.scene, 2.5);
  racetest::RaceWorld::tapKey(*s.scene, "H");
  EXPECT_TRUE(GameManager::RaceFinished);
  // An undisturbed start would release at 1 + 1 + 3 + 0.5 = 5.5 s; this runs to about 7.5 s, well
  // past it.
  dgtest::stepSeconds(*s.scene, 5.0);
  EXPECT_FALSE(s.driver->enabled());
}

}  // namespace
