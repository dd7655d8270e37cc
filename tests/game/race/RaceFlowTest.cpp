// The race as a player meets it, end to end on track 2, headless: the way home from the result
// card, nothing moving before "GO!", barriers that hold, laps that respawns cannot add or skip,
// checkpoints that count every car on the road, bots that always race again, nothing paying
// after the finish, ads that stop the world, the wheel held by one finger, a clean respawn.
// Each run is the real game in a child process (as a --events run), driven by a script, the
// autopilot and a probe that reads and pokes the game once a frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Assets/AdManager.h"
#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/BotFindDestination.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "Assets/StoreKeys.h"
#include "Assets/WayPointManager.h"
#include "GameContext.h"
#include "content/tracks/TrackRefs.h"
#include "engine/ads/Ads.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

/// One line a probe writes: a name and numbers.
struct Sample {
  std::string name;
  std::vector<double> v;
};

struct RaceRun {
  std::vector<std::string> events;
  std::vector<Sample> samples;
  int selectedMap = -1;

  std::vector<std::string> withEvent(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& l : events)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  int count(const std::string& event, const std::string& also = "") const {
    int n = 0;
    for (const auto& l : withEvent(event)) n += also.empty() || l.find(also) != std::string::npos;
    return n;
  }
  std::vector<std::vector<double>> samplesOf(const std::string& name) const {
    std::vector<std::vector<double>> out;
    for (const auto& s : samples)
      if (s.name == name) out.push_back(s.v);
    return out;
  }
};

double field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + key.size()));
}

/// Game time at which an event line was written.
double timeOf(const std::string& line) {
  return field(line, "t");
}

// The probe's pen, open in the child only.
std::FILE* gProbeOut = nullptr;
void sample(const char* name, std::initializer_list<double> values) {
  if (!gProbeOut) return;
  std::fprintf(gProbeOut, "%s", name);
  for (double v : values) std::fprintf(gProbeOut, " %.6f", v);
  std::fputc('\n', gProbeOut);
}

struct RaceSetup {
  uint64_t seed = 7;
  double seconds = 30.0;
  bool autopilot = false;
  std::string script;
  std::vector<std::pair<dg::IntKey, int>> prefs;
  int startScene = 2;
  /// Runs once a frame in the race process, after input and before the fixed steps.
  std::function<void()> probe;
};

RaceCarController* car() {
  return RaceCarController::instance.get();
}
dg::Rigidbody* carBody() {
  RaceCarController* c = car();
  return c && c->Player ? c->Player->CarRB.get() : nullptr;
}
std::vector<BotBrain*> brains() {
  std::vector<BotBrain*> out;
  if (dg::Scene* s = dg::SceneManager::activeScene()) s->findAll(out);
  return out;
}

class RaceFlow : public testing::Test {
 protected:
  gametest::GameContext game{"raceflow"};
  const fs::path& dir = game.dir();

  RaceRun race(const RaceSetup& s) {
    const std::string tag = std::to_string(runs++);
    const fs::path prefs = dir / ("p" + tag + ".db"), events = dir / ("e" + tag + ".jsonl"),
                   probe = dir / ("s" + tag + ".txt"), script = dir / ("c" + tag + ".txt"),
                   result = dir / ("r" + tag);
    if (!s.script.empty()) std::ofstream(script) << s.script;
    const pid_t child = ::fork();
    if (child == 0)
      ::_exit(runGame(s, prefs, events, probe, s.script.empty() ? fs::path() : script, result));
    int status = -1;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "race process failed, status " << status;
    RaceRun run;
    std::ifstream in(events);
    for (std::string l; std::getline(in, l);) run.events.push_back(l);
    std::ifstream pin(probe);
    for (std::string l; std::getline(pin, l);) {
      Sample smp;
      size_t at = l.find(' ');
      smp.name = l.substr(0, at);
      while (at != std::string::npos) {
        const size_t next = l.find(' ', at + 1);
        smp.v.push_back(std::stod(l.substr(at + 1, next - at - 1)));
        at = next;
      }
      run.samples.push_back(smp);
    }
    std::ifstream r(result);
    r >> run.selectedMap;
    return run;
  }

  int runGame(const RaceSetup& s, const fs::path& prefs, const fs::path& events,
              const fs::path& probe, const fs::path& script, const fs::path& result) {
    if (!s.prefs.empty() && !game.store(s.prefs, prefs)) return 4;
    dg::EngineOptions o = game.raceOptions();
    o.startScene = s.startScene;
    o.autopilot = s.autopilot;
    o.seed = s.seed;
    o.seconds = s.seconds;
    o.prefsPath = prefs.string();
    o.eventsPath = events.string();
    o.scriptPath = script.string();
    if (!game.start(o)) return 3;
    gProbeOut = std::fopen(probe.c_str(), "w");
    if (s.probe) game.engine().addFrameHook(s.probe);
    game.runToEnd();
    std::ofstream(result) << dg::Prefs::get(StoreKeys::SelectedMap, -1);
    if (gProbeOut) std::fclose(gProbeOut);
    gProbeOut = nullptr;
    game.stop();
    return 0;
  }

  int runs = 0;
};

// The cars are released 1 + 3 + 3 + 0.5 s after the track's first frame.
constexpr double kRelease = 7.5;

TEST_F(RaceFlow, TheResultCardGoesHomeThroughTheLoadingSceneToTheGarage) {
  RaceSetup s;
  s.seconds = 40.0;
  s.startScene = 0;  // launched as a player does: the loading scene loads the track
  s.prefs = {{StoreKeys::SelectedMap, 2}};
  // Ended with H, the card counts the prize, then shows its button.
  s.script = "wait 12\nkey tap H\nwait 7\ntap RetunHomeCanvasGroup/HomeButton\nwait 6\nquit\n";
  const RaceRun r = race(s);
  ASSERT_EQ(r.count("race_end"), 1);
  std::vector<int> scenes;
  for (const auto& l : r.withEvent("scene")) scenes.push_back(static_cast<int>(field(l, "index")));
  ASSERT_EQ(scenes.size(), 4u);
  EXPECT_EQ(scenes[1], 2);
  EXPECT_EQ(scenes[2], 0) << "through the loading scene";
  EXPECT_EQ(scenes.back(), 1) << "to the garage";
  EXPECT_EQ(r.selectedMap, 1);
  EXPECT_EQ(r.count("log", "Sahne 0'a 1 kez"), 1) << "the ad counter saw the loading scene";
}

TEST_F(RaceFlow, NothingMovesBeforeGoAndAHeldPedalGetsTheStartKick) {
  struct Case {
    const char* name;
    const char* script;
    bool moves;  // the car is off the grid by the release
  } cases[] = {
      {"reset and wheel during the countdown",
       "wait 5\ntap RespawnButton\nhold SteeringWheel 1\ndrag 1 -150 120 0.5\nrelease 1\n", false},
      {"gas held through the countdown", "wait 5\nhold GasPedal 2\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceSetup s;
    s.seconds = kRelease + 1.0;
    s.script = c.script;
    s.probe = [] {
      if (RaceCarController* rc = car()) {
        const dg::Vec3 p = rc->transform().position(), f = rc->transform().forward();
        sample("car", {dg::Time::time, p.x, p.z, f.x, f.z, rc->Player ? rc->Player->speed : 0});
      }
    };
    const RaceRun r = race(s);
    const auto cars = r.samplesOf("car");
    ASSERT_FALSE(cars.empty());
    const auto& grid = cars.front();
    std::vector<double> atRelease, after;
    for (const auto& v : cars) {
      if (v[0] <= kRelease - 0.05) atRelease = v;
      if (v[0] <= kRelease + 0.2) after = v;
    }
    ASSERT_FALSE(atRelease.empty());
    EXPECT_NEAR(atRelease[1], grid[1], 1e-3);
    EXPECT_NEAR(atRelease[2], grid[2], 1e-3) << "nothing moved before the release";
    EXPECT_GT(atRelease[3] * grid[3] + atRelease[4] * grid[4], 0.9999) << "still facing the grid";
    const double moved = std::hypot(after[1] - grid[1], after[2] - grid[2]);
    if (c.moves)
      EXPECT_GT(moved, 0.5) << "the kick from standstill at the start";
    else
      EXPECT_LT(moved, 0.05);
  }
}

TEST_F(RaceFlow, BarriersHoldTheCarAtTopSpeedWithEveryUpgrade) {
  for (float angle : {12.0f, 35.0f, 60.0f, 90.0f, -45.0f}) {  // + right, - left
    SCOPED_TRACE(angle);
    RaceSetup s;
    s.seconds = kRelease + 4.0;
    s.prefs = {{StoreKeys::upgradeLevel(0, 0), 20},
               {StoreKeys::upgradeLevel(0, 1), 20},
               {StoreKeys::upgradeLevel(0, 2), 20}};
    s.probe = [angle] {
      RaceCarController* rc = car();
      dg::Rigidbody* rb = carBody();
      if (!rc || !rb || !rc->enabled()) return;
      static bool aimed = false;
      if (!aimed) {
        // Flat out, turned toward a barrier.
        aimed = true;
        dg::Transform& t = rc->transform();
        t.setRotation(t.rotation() * dg::math::angleAxis(-angle, dg::math::kUp));
        rb->setVelocity(t.forward() * rc->Player->maxSpeed);
        rc->GiveGas();
      }
      const dg::Vec3 p = rc->transform().position();
      dg::RaycastHit hit;
      const bool onRoad =
          dg::Physics::raycast(p + dg::math::kUp * 2.0f, -dg::math::kUp, hit, 5.0f, rc->road);
      sample("car", {p.y, onRoad ? 1.0 : 0.0, rc->Player->speed});
    };
    const RaceRun r = race(s);
    const auto cars = r.samplesOf("car");
    ASSERT_GT(cars.size(), 100u);
    double top = 0.0, fastest = 0.0;
    int offRoad = 0;
    for (const auto& v : cars) {
      top = std::max(top, v[0]);
      fastest = std::max(fastest, v[2]);
      offRoad += v[1] == 0.0;
    }
    EXPECT_GT(fastest, 140.0) << "the run was at top speed";
    // Scraping along the wall flat out may hop the car a little; it never climbs it.
    EXPECT_LT(top, 1.2) << "the car climbed the barrier";
    EXPECT_EQ(offRoad, 0) << "the car left the road over the barrier";
  }
}

// Respawns and counting share a shape: a whole race with the autopilot and a few presses.
TEST_F(RaceFlow, RespawnsNeitherAddNorSkipALap) {
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      // Lap 1 ends at 54.3 s on seed 7; the last gate before the line is behind the car.
      {"just after the line", "wait 55\ntap RespawnButton\n"},
      {"twice in a flight, just after the line",
       "wait 55\ntap RespawnButton\nwait 0.5\n"
       "tap RespawnButton\n"},
      {"mid-lap", "wait 30\ntap RespawnButton\nwait 40\ntap RespawnButton\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceSetup s;
    s.autopilot = true;
    s.seconds = 260.0;
    s.script = c.script;
    const RaceRun r = race(s);
    ASSERT_GE(r.count("respawn"), 1);
    ASSERT_EQ(r.count("race_end"), 1);
    const double end = timeOf(r.withEvent("race_end")[0]);
    int paces = 0;
    for (const auto& l : r.withEvent("checkpoint"))
      if (timeOf(l) <= end && l.find("\"car\":\"player\"") != std::string::npos)
        paces = static_cast<int>(field(l, "paces"));
    EXPECT_EQ(paces, 30) << "three whole laps of ten checkpoints";
    EXPECT_EQ(r.count("lap", "\"car\":\"player\""), 3);
  }
}

TEST_F(RaceFlow, EveryBotIsCountedAfterAnAttack) {
  for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(seed);
    RaceSetup s;
    s.seed = seed;
    s.autopilot = true;
    s.seconds = 260.0;
    s.script = "wait 20\nkey tap A\n";
    const RaceRun r = race(s);
    ASSERT_EQ(r.count("race_end"), 1);
    for (const char* bot : {"bot0", "bot1"}) {
      const std::string who = std::string("\"car\":\"") + bot + "\"";
      EXPECT_GE(r.count("lap", who), 2) << bot << " counted on every lap it drove";
      // A lap counts only on a whole number of checkpoints: none was missed.
      const int cps = r.count("checkpoint", who);
      EXPECT_GE(cps, 20) << bot;
    }
  }
}

TEST_F(RaceFlow, BotsHitOrAttackedAtAStandstillRaceAgainWithinSeconds) {
  RaceSetup s;
  s.seconds = kRelease + 14.0;
  s.script = "wait 7.55\nkey tap A\n";
  s.probe = [] {
    for (BotBrain* b : brains())
      if (b->Bot)
        sample(b->Bot->name.c_str(), {dg::Time::time, static_cast<double>(b->Bot->paces)});
  };
  const RaceRun r = race(s);
  ASSERT_GE(r.count("bot_state", "Attacking"), 2);
  for (const char* bot : {"bot0", "bot1"}) {
    SCOPED_TRACE(bot);
    double lastSpeeding = -1.0;
    for (const auto& l : r.withEvent("bot_state"))
      if (l.find(std::string("\"car\":\"") + bot + "\"") != std::string::npos &&
          l.find("Speeding") != std::string::npos)
        lastSpeeding = timeOf(l);
    EXPECT_GT(lastSpeeding, kRelease);
    EXPECT_LT(lastSpeeding, kRelease + 6.0) << "racing again within a few seconds";
    const auto track = r.samplesOf(bot);
    ASSERT_FALSE(track.empty());
    EXPECT_GE(track.back()[1], 1.0) << "and on to its first checkpoint";
  }
}

TEST_F(RaceFlow, AfterTheFinishNoGatePaysOrSounds) {
  RaceSetup s;
  s.autopilot = true;
  s.seconds = 40.0;
  // Ended just before the first gate (13.7 s on seed 7): the car coasts on through it.
  s.script = "wait 13\nkey tap H\n";
  const RaceRun r = race(s);
  ASSERT_EQ(r.count("race_end"), 1);
  EXPECT_EQ(r.count("gate"), 0);
}

TEST_F(RaceFlow, FinishedBotsLeaveTheLapLineClear) {
  RaceSetup s;
  s.seconds = 260.0;
  s.prefs = {{StoreKeys::Zorluk, 2}};
  // The player stays on the grid; the bots finish their three laps.
  s.probe = [] {
    WayPointManager* line = WayPointManager::instance.get();
    if (!line) return;
    const dg::Vec3 at = line->transform().position(), along = line->transform().forward();
    for (BotBrain* b : brains())
      if (b->Bot)
        sample(b->Bot->name.c_str(),
               {dg::Time::time, glm::dot(b->transform().position() - at, along),
                static_cast<double>(b->driver && b->driver->enabled())});
  };
  const RaceRun r = race(s);
  for (const char* bot : {"bot0", "bot1"}) {
    SCOPED_TRACE(bot);
    const auto laps = r.withEvent("lap");
    double finished = -1.0;
    for (const auto& l : laps)
      if (l.find(std::string("\"car\":\"") + bot + "\"") != std::string::npos &&
          field(l, "laps") == 3.0)
        finished = timeOf(l);
    ASSERT_GT(finished, 0.0) << "the bot finished";
    const auto track = r.samplesOf(bot);
    ASSERT_FALSE(track.empty());
    const auto& last = track.back();
    EXPECT_GT(last[1], 15.0) << "parked well past the line";
    EXPECT_EQ(last[2], 0.0) << "and stopped";
  }
}

TEST_F(RaceFlow, AFullScreenAdStopsTheWorldAndItsSoundUntilItCloses) {
  RaceSetup s;
  s.seconds = 30.0;
  s.startScene = 0;  // the ad component comes with the loading scene
  s.prefs = {{StoreKeys::SelectedMap, 2}};
  // The ad opens during the track's intro and is closed 6 s of real time later.
  s.probe = [] {
    static int frame = 0;
    ++frame;
    AdManager* ads = AdManager::instance.get();
    if (frame == 240 && ads) ads->ShowInterstitialAd();
    if (frame == 240 + 360)
      if (auto* net = dynamic_cast<dg::SimulatedAdNetwork*>(&dg::Ads::sdk())) net->closeShowingAd();
    float master = 0.0f;
    dg::Audio::mixer().getFloat("Master", master);
    sample("frame", {static_cast<double>(frame), dg::Time::time, master,
                     ads && ads->covering() ? 1.0 : 0.0});
  };
  const RaceRun r = race(s);
  ASSERT_EQ(r.count("ad_open", "interstitial"), 1);
  ASSERT_EQ(r.count("ad_close", "\"watched\":true"), 1);
  const double opened = timeOf(r.withEvent("ad_open")[0]);
  EXPECT_NEAR(timeOf(r.withEvent("ad_close")[0]), opened, 0.05) << "no game time went by";
  int covered = 0;
  for (const auto& v : r.samplesOf("frame"))
    if (v[3] == 1.0) {
      ++covered;
      EXPECT_NEAR(v[1], opened, 0.05);
      EXPECT_LE(v[2], dg::AudioMixer::kMinDecibels) << "muted";
    }
  EXPECT_GT(covered, 300);
  EXPECT_GT(r.samplesOf("frame").back()[2], dg::AudioMixer::kMinDecibels) << "sound back";
  // The start sequence ran on as it stood: released 7.5 s of game time after the first frame.
  ASSERT_EQ(r.count("start"), 1);
  double track = -1.0;
  for (const auto& l : r.withEvent("scene"))
    if (field(l, "index") == 2.0) track = timeOf(l);
  ASSERT_GE(track, 0.0);
  EXPECT_LT(track, opened) << "the ad covered the track's intro";
  EXPECT_NEAR(timeOf(r.withEvent("start")[0]) - track, kRelease, 0.1);
}

TEST_F(RaceFlow, TheWheelBelongsToTheFingerThatTookItWhileAnotherHoldsTheGas) {
  RaceSetup s;
  s.seconds = kRelease + 5.0;
  // The wheel's centre is at (270, 820) of the 1920x1080 reference screen: finger 1 takes its
  // top and turns it a little left, finger 2 holds the gas, finger 3 touches the wheel and lifts.
  s.script =
      "wait 8\nhold GasPedal 2\npointer down 1 270 650\ndrag 1 -60 20 0.4\nwait 1\n"
      "pointer down 3 380 700\nwait 0.3\npointer up 3 380 700\nwait 1\nrelease 1\nwait 1\n"
      "quit\n";
  s.probe = [] {
    if (RaceCarController* rc = car())
      sample("car", {dg::Time::unscaledTime, SteeringWheelController::anglePass,
                     rc->Player ? rc->Player->speed : 0.0});
  };
  const RaceRun r = race(s);
  const auto cars = r.samplesOf("car");
  ASSERT_FALSE(cars.empty());
  // Steady steering from the first finger; the second touch at 9.0..9.3 s changes nothing.
  double before = 0.0, during = 0.0, afterSecond = 0.0;
  double speed0 = 0.0, speed1 = 0.0;
  for (const auto& v : cars) {
    if (v[0] > 8.5 && v[0] <= 8.95) before = v[1];
    if (v[0] > 9.05 && v[0] <= 9.25) during = v[1];
    if (v[0] > 9.4 && v[0] <= 10.2) afterSecond = v[1];
    if (v[0] <= 8.5) speed0 = v[2];
    if (v[0] <= 10.2) speed1 = v[2];
  }
  EXPECT_GT(std::fabs(before), 10.0) << "the first finger steers";
  EXPECT_NEAR(during, before, 1.0) << "a second touch on the wheel resets nothing";
  EXPECT_NEAR(afterSecond, before, 1.0) << "nor does its lift end the steering";
  EXPECT_GT(speed1, speed0 + 5.0) << "the gas held by a third finger keeps pushing";
}

TEST_F(RaceFlow, ARespawnFliesStoppedAndLandsOnTheRoadAtRest) {
  RaceSetup s;
  s.seconds = 16.0;
  // No gate passed yet: back to the grid, with no pedal held.
  s.script = "wait 8\nhold GasPedal 1\nwait 2\nrelease 1\nwait 1\ntap RespawnButton\n";
  s.probe = [] {
    RaceCarController* rc = car();
    dg::Rigidbody* rb = carBody();
    if (!rc || !rb) return;
    const dg::Vec3 p = rc->transform().position(), f = rc->transform().forward();
    sample("car", {dg::Time::time, p.y, rc->Player->speed, glm::length(rb->velocity()), f.x, f.z,
                   rc->respawnFlying() ? 1.0 : 0.0});
  };
  const RaceRun r = race(s);
  ASSERT_EQ(r.count("respawn"), 1);
  const double t0 = timeOf(r.withEvent("respawn")[0]);
  const auto cars = r.samplesOf("car");
  ASSERT_FALSE(cars.empty());
  const auto grid = cars.front();
  double landed = -1.0;
  const double roadY = 0.02;  // the road's top
  for (const auto& v : cars) {
    if (v[0] <= t0) continue;
    if (v[6] == 1.0)
      EXPECT_EQ(v[2], 0.0) << "the speed readout shows a standstill in the air";
    else if (landed < 0.0)
      landed = v[0];
  }
  ASSERT_GT(landed, t0);
  for (const auto& v : cars) {
    if (v[0] < landed + 0.3) continue;
    EXPECT_NEAR(v[1], roadY, 0.02) << "on the road surface, not in it";
    EXPECT_LT(v[3], 0.15) << "and at rest";
    EXPECT_GT(v[4] * grid[4] + v[5] * grid[5], 0.999) << "facing the way it started";
  }
}

TEST_F(RaceFlow, ARespawnAtAGateFacesAlongTheRoadThere) {
  RaceSetup s;
  s.autopilot = true;
  s.seconds = 24.0;
  // Past the first gate (13.7 s on seed 7), on the bend after it.
  s.script = "wait 20\ntap RespawnButton\n";
  s.probe = [] {
    RaceCarController* rc = car();
    dg::Scene* scene = dg::SceneManager::activeScene();
    dg::GameObject* gate = scene ? scene->find("Gates/Gate0", false) : nullptr;
    if (!rc || !gate) return;
    const dg::Vec3 f = rc->transform().forward(), g = gate->transform().forward();
    sample("car", {dg::Time::time, f.x, f.z, g.x, g.z, rc->respawnFlying() ? 1.0 : 0.0});
  };
  const RaceRun r = race(s);
  ASSERT_GE(r.count("respawn"), 1);
  const double t0 = timeOf(r.withEvent("respawn")[0]);
  std::vector<double> landing;
  for (const auto& v : r.samplesOf("car"))
    if (v[0] > t0 && v[5] == 0.0 && landing.empty()) landing = v;
  ASSERT_FALSE(landing.empty());
  const double cosine = (landing[1] * landing[3] + landing[2] * landing[4]) /
                        std::hypot(landing[1], landing[2]) / std::hypot(landing[3], landing[4]);
  EXPECT_GT(cosine, std::cos(3.0 * 3.14159265 / 180.0)) << "along the road at the gate";
}

}  // namespace
