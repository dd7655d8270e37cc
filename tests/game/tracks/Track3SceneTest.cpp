// Track 3, the desert loop: its file, the scene built from it headless, the bots' line, which
// runs its marker list backwards on this track, and a whole race driven by the autopilot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Assets/BotFindDestination.h"
#include "Assets/GameManager.h"
#include "GameContext.h"
#include "content/tracks/TrackData.h"
#include "content/tracks/TrackRefs.h"
#include "content/tracks/TrackWorld.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

content::TrackData loadTrack(const char* file) {
  content::TrackData t;
  EXPECT_TRUE(t.load(std::string(DG_CONTENT_DIR) + "/tracks/" + file)) << file;
  return t;
}

// Metres along the loop from the lap line to the centre point nearest p.
float progressOf(const content::TrackData& t, const dg::Vec3& p) {
  float s = 0.0f;
  const int target = t.nearest(p);
  for (int i = t.startIndex; t.wrap(i) != target; ++i)
    s += glm::length(t.centre[static_cast<size_t>(t.wrap(i + 1))] -
                     t.centre[static_cast<size_t>(t.wrap(i))]);
  return s;
}

TEST(Track3File, IsAFlatClosedLoopOfItsOwn) {
  const content::TrackData t = loadTrack("track3.json");
  const content::TrackData t2 = loadTrack("track2.json");
  ASSERT_GE(t.centre.size(), 100u);
  EXPECT_GE(t.length(), 1200.0f);
  EXPECT_LE(t.length(), 1800.0f);
  EXPECT_GE(t.checkpoints.size(), 8u);
  EXPECT_LE(t.checkpoints.size(), 12u);
  EXPECT_GE(t.gates.size(), 4u);
  EXPECT_LE(t.gates.size(), 6u);
  EXPECT_FALSE(t.lamps.empty());
  EXPECT_EQ(t.theme, "dusk");
  for (size_t i = 1; i < t.checkpoints.size(); ++i)
    EXPECT_GT(t.checkpoints[i], t.checkpoints[i - 1]);
  for (size_t i = 1; i < t.gates.size(); ++i) EXPECT_GT(t.gates[i], t.gates[i - 1]);
  // The cars roll on one flat ground box: the road must lie on it.
  for (const dg::Vec3& p : t.centre) EXPECT_EQ(p.y, 0.0f);
  // A straight for the start: under 8 degrees of heading over the first 150 m.
  const dg::Vec3 t0 = t.tangent(t.startIndex);
  for (int i = 0; i < 25; ++i)
    EXPECT_GT(glm::dot(t0, t.tangent(t.startIndex + i)), std::cos(8.0f * dg::math::kDeg2Rad)) << i;
  // Parts of the loop that are far apart along the road keep their barriers apart too.
  const float clear = 2.0f * content::barrierOffset(t) + 4.0f;
  const int n = static_cast<int>(t.centre.size());
  const float step = t.length() / static_cast<float>(n);
  float closest = 1e9f;
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k) {
      const int apart = std::min(k - i, n - (k - i));
      if (static_cast<float>(apart) * step < 3.0f * clear) continue;
      closest = std::min(closest, glm::length(t.centre[static_cast<size_t>(i)] -
                                              t.centre[static_cast<size_t>(k)]));
    }
  EXPECT_GT(closest, clear);
  // Not a copy of track 2: on average its points lie well away from track 2's road.
  float far = 0.0f;
  for (const dg::Vec3& p : t.centre)
    far += glm::length(p - t2.centre[static_cast<size_t>(t2.nearest(p))]);
  EXPECT_GT(far / static_cast<float>(n), 30.0f);
}

// The bots' line on this track is the marker list rearranged to begin and end at marker 112 and
// to run from there toward marker 0: the file numbers its markers so that this is the driving
// direction, starting just ahead of the grid.
TEST(Track3File, RearrangedMarkerOrderRunsWithTheRoad) {
  const content::TrackData t = loadTrack("track3.json");
  ASSERT_EQ(t.edgeMarkers, 179);  // markers past 178 would be left out of the loop
  EXPECT_TRUE(t.markersReversed);
  EXPECT_EQ(t.markerFirst, 112);
  EXPECT_GT(t.markerLead, 18.0f);  // past the front grid slot
  EXPECT_LT(t.markerLead, 60.0f);
}

TEST(Track3File, BadMarkerAndThemeFieldsAreRefusedWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / ("dg-track3-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string loop = "\"centre\": [[0,0,0],[0,0,50],[50,0,50],[50,0,0]], \"edgeMarkers\": 8";
  struct Row {
    const char* what;
    std::string extra;
    const char* why;  // part of the reason the loader gives
  } rows[] = {
      {"order neither way", "\"markerOrder\": \"sideways\"", "'markerOrder' must be"},
      {"first marker past the last", "\"markerFirst\": 8", "'markerFirst' is not one of"},
      {"negative first marker", "\"markerFirst\": -1", "'markerFirst' is not one of"},
      {"lead behind the line", "\"markerLead\": -2", "'markerLead' must lie between"},
      {"lead longer than the loop", "\"markerLead\": 500", "'markerLead' must lie between"},
      {"theme not a name", "\"theme\": 3", "'theme' is not a name"},
  };
  int errors = 0;
  const int sink = dg::Log::addSink(
      [&](dg::LogLevel level, const char*) { errors += level == dg::LogLevel::Error; });
  for (const Row& r : rows) {
    const fs::path file = dir / "t.json";
    std::ofstream(file) << "{" << loop << ", " << r.extra << "}";
    content::TrackData t;
    errors = 0;
    const dg::Result<void> loaded = t.load(file.string());
    EXPECT_FALSE(loaded) << r.what;
    EXPECT_NE(loaded.error().find(r.why), std::string::npos) << r.what << ": " << loaded.error();
    EXPECT_EQ(errors, 0) << r.what;
  }
  // The defaults keep a track's markers numbered with the road from the lap line.
  std::ofstream(dir / "t.json") << "{" << loop << "}";
  content::TrackData plain;
  EXPECT_TRUE(plain.load((dir / "t.json").string()));
  EXPECT_FALSE(plain.markersReversed);
  EXPECT_EQ(plain.markerFirst, 0);
  EXPECT_EQ(plain.markerLead, 0.0f);
  EXPECT_TRUE(plain.theme.empty());
  dg::Log::removeSink(sink);
  fs::remove_all(dir);
}

// Markers laid on a square loop: with the road or against it, and an unknown theme.
TEST(Track3World, MarkersFollowTheirNumberingAndAnUnknownThemeFallsBack) {
  struct Row {
    const char* what;
    bool reversed;
    int first;
    float lead;
    float wantStart;  // metres past the lap line of marker 0
    float wantStep;   // metres from marker k to marker k + 1 along the road
  } rows[] = {
      {"with the road from the line", false, 0, 0.0f, 0.0f, 25.0f},
      {"with the road, marker 2 at 10 m", false, 2, 10.0f, -40.0f, 25.0f},
      {"against the road, marker 3 at 10 m", true, 3, 10.0f, 85.0f, -25.0f},
  };
  for (const Row& r : rows) {
    content::TrackData d;
    d.name = "square";
    d.width = 6.0f;
    for (int i = 0; i < 8; ++i) d.centre.push_back({0.0f, 0.0f, 25.0f * static_cast<float>(i)});
    for (int i = 0; i < 8; ++i) d.centre.push_back({25.0f * static_cast<float>(i), 0.0f, 200.0f});
    for (int i = 0; i < 8; ++i)
      d.centre.push_back({200.0f, 0.0f, 200.0f - 25.0f * static_cast<float>(i)});
    for (int i = 0; i < 8; ++i)
      d.centre.push_back({200.0f - 25.0f * static_cast<float>(i), 0.0f, 0.0f});
    d.edgeMarkers = 32;
    d.markersReversed = r.reversed;
    d.markerFirst = r.first;
    d.markerLead = r.lead;
    d.theme = r.reversed ? "volcano" : "";
    int warnings = 0;
    const int sink = dg::Log::addSink(
        [&](dg::LogLevel level, const char*) { warnings += level == dg::LogLevel::Warning; });
    dg::Scene scene(3, "Square");
    content::TrackRefs refs;
    refs.scene = &scene;
    refs.data = &d;
    content::buildTrackWorld(refs);
    dg::Log::removeSink(sink);
    EXPECT_EQ(warnings, r.reversed ? 1 : 0) << r.what;
    if (r.reversed) {
      EXPECT_LT(dg::RenderSettings::fogColor.r, dg::RenderSettings::fogColor.b) << "meadow sky";
    }
    ASSERT_NE(refs.leftMarkers, nullptr);
    ASSERT_EQ(refs.leftMarkers->childCount(), 32);
    const float len = d.length();
    for (int k = 0; k < 32; k += 5) {
      const dg::Vec3 mid =
          (refs.leftMarkers->child(k)->position() + refs.rightMarkers->child(k)->position()) * 0.5f;
      const float want =
          std::fmod(std::fmod(r.wantStart + r.wantStep * static_cast<float>(k), len) + len, len);
      // Progress is read at the nearest centre point, which are 25 m apart.
      const float got = progressOf(d, mid);
      const float off = std::fmod(std::abs(got - want), len);
      EXPECT_LT(std::min(off, len - off), 12.6f) << r.what << " marker " << k;
    }
  }
}

class Track3 : public ::testing::Test {
 protected:
  gametest::GameContext game{"track3s"};

  void start(bool autopilot) {
    dg::EngineOptions o = game.sceneOptions(3);
    o.seed = 1;
    o.autopilot = autopilot;
    ASSERT_TRUE(game.start(o));
  }
  int errors() const { return game.errors(); }
  dg::GameObject* find(const char* name) { return game.find(name, true); }
};

TEST_F(Track3, SceneIsBuiltFromItsOwnFileWithTheDuskLook) {
  start(false);
  game.frame();
  EXPECT_EQ(errors(), 0);  // no "using a plain oval"
  ASSERT_NE(dg::SceneManager::activeScene(), nullptr);
  EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 3);
  const content::TrackData t = loadTrack("track3.json");
  for (const char* name : {"LeftMarkers", "RightMarkers"}) {
    ASSERT_NE(find(name), nullptr) << name;
    EXPECT_EQ(find(name)->transform().childCount(), 179) << name;
  }
  ASSERT_NE(find("Checkpoints"), nullptr);
  EXPECT_EQ(find("Checkpoints")->transform().childCount(), static_cast<int>(t.checkpoints.size()));
  ASSERT_NE(find("Gates"), nullptr);
  EXPECT_EQ(find("Gates")->transform().childCount(), static_cast<int>(t.gates.size()));
  // The car stands on this track's grid, not on the oval's.
  ASSERT_NE(find("PlayerCar"), nullptr);
  const dg::Vec3 car = find("PlayerCar")->transform().position();
  EXPECT_LT(glm::length(car - t.centre[static_cast<size_t>(t.nearest(car))]), t.width * 0.5f);
  EXPECT_LT(progressOf(t, car), 30.0f);
  // A warm sunset sky and fog instead of the meadow's blue.
  EXPECT_GT(dg::RenderSettings::fogColor.r, dg::RenderSettings::fogColor.b);
  EXPECT_GT(dg::RenderSettings::skyHorizon.r, dg::RenderSettings::skyHorizon.b);
}

TEST_F(Track3, BotsLinesStartAheadOfTheGridAndRunWithTheRoad) {
  start(false);
  game.frame();
  const content::TrackData t = loadTrack("track3.json");
  const float len = t.length();
  for (const char* name : {"Bot0", "Bot1"}) {
    dg::GameObject* bot = find(name);
    ASSERT_NE(bot, nullptr) << name;
    auto* line = bot->getComponent<BotFindDestination>();
    ASSERT_NE(line, nullptr) << name;
    ASSERT_GT(line->smoothPath.size(), 100u) << name;
    const float botAt = progressOf(t, bot->transform().position());
    const float first = progressOf(t, line->smoothPath.front());
    EXPECT_GT(first, botAt) << name;
    EXPECT_LT(first - botAt, 40.0f) << name;
    // Along the line the progress only grows (it wraps once, at the lap line).
    int wraps = 0, backwards = 0;
    float prev = first;
    for (const dg::Vec3& p : line->smoothPath) {
      const float s = progressOf(t, p);
      if (s < prev - len * 0.5f)
        ++wraps;
      else if (s < prev - 0.5f)
        ++backwards;
      prev = s;
    }
    EXPECT_EQ(wraps, 1) << name;
    EXPECT_EQ(backwards, 0) << name;
  }
}

struct LapCounter {
  int player = 0, bot0 = 0, bot1 = 0;
  static void onEvent(const char* line, void* user) {
    auto* self = static_cast<LapCounter*>(user);
    if (!std::strstr(line, "\"event\":\"lap\"")) return;
    if (std::strstr(line, "\"car\":\"player\"")) ++self->player;
    if (std::strstr(line, "\"car\":\"bot0\"")) ++self->bot0;
    if (std::strstr(line, "\"car\":\"bot1\"")) ++self->bot1;
  }
};

TEST_F(Track3, AutopilotRaceReachesTheEndWithBotsLappingAndNobodyOffTheWorld) {
  start(true);
  LapCounter laps;
  const int listener = dg::Events::addListener(&LapCounter::onEvent, &laps);
  const content::TrackData t = loadTrack("track3.json");
  const float wall = content::barrierOffset(t);
  const char* cars[] = {"PlayerCar", "Bot0", "Bot1"};
  float lowest = 1e9f, widest = 0.0f;
  int frames = 0;
  for (; frames < 300 * 60 && !GameManager::RaceFinished; ++frames) {
    game.frame();
    for (const char* name : cars) {
      dg::GameObject* car = find(name);
      ASSERT_NE(car, nullptr) << name;
      const dg::Vec3 p = car->transform().position();
      lowest = std::min(lowest, p.y);
      const dg::Vec3 c = t.centre[static_cast<size_t>(t.nearest(p))];
      widest = std::max(widest, glm::length(dg::Vec3(p.x - c.x, 0.0f, p.z - c.z)));
    }
  }
  dg::Events::removeListener(listener);
  EXPECT_TRUE(GameManager::RaceFinished) << "after " << frames / 60 << " s";
  EXPECT_GE(laps.player, 3);
  EXPECT_GE(laps.bot0, 2);
  EXPECT_GE(laps.bot1, 2);
  // Nobody sinks through the ground or leaves the road; a respawn flight may arc high, but
  // everyone is back down at the end.
  EXPECT_GT(lowest, -0.5f);
  EXPECT_LT(widest, wall + 3.0f);
  for (const char* name : cars) {
    const dg::Vec3 p = find(name)->transform().position();
    EXPECT_LT(p.y, 1.5f) << name << " is not back on the road";
  }
}

}  // namespace
