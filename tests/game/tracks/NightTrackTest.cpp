// The night harbour: its lamps by the rules of distance (switched on within reach, full near,
// fading to nothing far), the cars' lights, and a road as sound as the generated ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Assets/LampManager.h"
#include "Assets/ProximityLamp.h"
#include "GameContext.h"
#include "content/hud/Lamps.h"
#include "content/tracks/NightLights.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackGenerator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

namespace {

content::TrackData nightTrack() {
  content::TrackData t;
  EXPECT_TRUE(content::trackDataFor(content::kNightTrackScene, t).ok());
  return t;
}

TEST(NightTrack, IsANightLoopThatNeverCrossesItselfWithManyLamps) {
  const content::TrackData t = nightTrack();
  EXPECT_TRUE(content::isNightTrack(t));
  EXPECT_EQ(t.name, "Harbour Nights");
  std::string why;
  EXPECT_TRUE(content::checkTrackLayout(t, 30.0f, why)) << why;
  EXPECT_GE(t.lamps.size(), 60u);
  for (const dg::Vec3& p : t.centre) EXPECT_EQ(p.y, 0.0f);  // flat
}

// The lamp rules of the night, distance from the car to a lamp -> what the lamp does: the
// manager switches it on within 95 m, the lamp shines full within 30 m and fades to nothing at
// 90 m. By day the lamps stay the dim glow near the car they were.
TEST(NightTrack, LampRulesByDistance) {
  const content::LampSettings night = content::lampSettingsFor(nightTrack());
  const content::LampSettings day = content::lampSettingsFor(content::TrackData{});
  EXPECT_EQ(day.switchDistance, content::LampSettings{}.switchDistance);
  struct Case {
    float distance;
    bool switchedOn;
    float light;  // intensity aimed at
  };
  const Case cases[] = {
      {0.0f, true, 3200.0f},  {10.0f, true, 3200.0f}, {30.0f, true, 3200.0f},
      {45.0f, true, 2400.0f}, {60.0f, true, 1600.0f}, {75.0f, true, 800.0f},
      {90.0f, true, 0.0f},    {94.9f, true, 0.0f},    {95.1f, false, 0.0f},
      {200.0f, false, 0.0f},
  };
  ProximityLamp lamp;
  lamp.nearDistance = night.nearDistance;
  lamp.farDistance = night.farDistance;
  lamp.maxIntensity = night.maxIntensity;
  for (const Case& c : cases) {
    EXPECT_EQ(c.distance <= night.switchDistance, c.switchedOn) << c.distance;
    EXPECT_NEAR(lamp.targetFor(c.distance), c.light, 0.5f) << c.distance;
  }
}

// The same rules in the built scene, lamp by lamp, once the car has stood on the grid long
// enough for the passes and fades to settle.
TEST(NightTrackScene, EveryLampFollowsTheRulesAndEveryCarCarriesLights) {
  gametest::GameContext game{"nighttrack"};
  ASSERT_TRUE(game.start(game.sceneOptions(content::kNightTrackScene)));
  // Nobody drives: the car stands on the grid. Each pass re-aims a fade of a second from where
  // the last one got to, so a lamp closes in on its aim by half every half second.
  game.run(5.0);
  dg::GameObject* car = game.find("PlayerCar", true);
  dg::GameObject* lamps = game.find("Lamps", true);
  ASSERT_NE(car, nullptr);
  ASSERT_NE(lamps, nullptr);
  const content::LampSettings night = content::lampSettingsFor(nightTrack());
  int on = 0, checked = 0;
  dg::Transform& root = lamps->transform();
  for (int i = 0; i < root.childCount(); ++i) {
    dg::Transform* post = root.child(i);
    dg::Transform* lightT = post->find("LampLight");
    ASSERT_NE(lightT, nullptr);
    const float d = glm::distance(lightT->position(), car->transform().position());
    const bool active = lightT->gameObject().activeSelf();
    // Lamps right at either threshold may be a pass behind: only the clear cases are judged.
    if (std::abs(d - night.switchDistance) < 2.0f) continue;
    ++checked;
    EXPECT_EQ(active, d <= night.switchDistance) << "lamp " << i << " at " << d << " m";
    if (!active) continue;
    ++on;
    const float want = lightT->gameObject().getComponent<ProximityLamp>()->targetFor(d);
    EXPECT_NEAR(lightT->gameObject().getComponent<dg::Light>()->intensity, want, 60.0f)
        << "lamp " << i << " at " << d << " m";
  }
  EXPECT_GT(checked, 60);
  EXPECT_GE(on, 4);   // the grid is lit
  EXPECT_LE(on, 20);  // and the far harbour dark

  // Headlamps and a beam on every car, two light trails each, one real lamp ahead of the player.
  int headlights = 0, beams = 0, trails = 0, lampsAhead = 0;
  for (const auto& o : dg::SceneManager::activeScene()->objects()) {
    if (o->destroyed()) continue;
    headlights += o->name() == "Headlights";
    beams += o->name() == "HeadlightBeam";
    trails += o->name() == "TailTrailLine" && o->getComponent<dg::LineRenderer>() != nullptr;
    lampsAhead += o->name() == "HeadlightLamp";
  }
  EXPECT_GE(headlights, 3);  // the player and the bots
  EXPECT_EQ(beams, headlights);
  EXPECT_EQ(trails, 2 * headlights);
  EXPECT_EQ(lampsAhead, 1);
  game.stop();
}

// Share of pixels whose colour moved by more than a rounding step in any channel.
double changedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  size_t changed = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 2) {
        ++changed;
        break;
      }
  return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

// The lamps are what lights the harbour: the same frame of the race drawn with their light
// switched off differs in a large share of its pixels (on the dusk tracks it was under 1 %).
// Drawn offscreen at the weak-device shape; skipped where no GL context can be made.
TEST(NightTrackScene, TheLampsLightALargeShareOfTheFrame) {
  gametest::GameContext game{"nightlamps"};
  dg::EngineOptions o = game.raceOptions();  // the autopilot drives
  o.startScene = content::kNightTrackScene;
  o.headless = false;
  o.width = 1280;
  o.height = 720;
  if (!game.start(o)) GTEST_SKIP() << "no offscreen GL here";
  game.run(20.0);              // 12 s into the race
  dg::Time::timeScale = 0.0f;  // the same frame from here on
  std::vector<uint8_t> lit, again, dark;
  int w = 0, h = 0;
  game.frame(2);
  ASSERT_TRUE(dg::Renderer::readPixels(lit, w, h));
  game.frame(1);
  ASSERT_TRUE(dg::Renderer::readPixels(again, w, h));
  std::vector<ProximityLamp*> lamps;
  game.scene().findAll<ProximityLamp>(lamps, true);
  ASSERT_GT(lamps.size(), 60u);
  int lightsOn = 0;
  for (ProximityLamp* lamp : lamps)
    if (dg::Light* l = lamp->lampLight.get()) {
      lightsOn += l->isActiveAndEnabled() && l->intensity > 0.0f;
      l->setEnabled(false);
    }
  game.frame(2);
  ASSERT_TRUE(dg::Renderer::readPixels(dark, w, h));
  const double still = changedShare(lit, again), share = changedShare(lit, dark);
  std::printf(
      "lamp light: %d lamps lit, %.1f %% of %dx%d pixels change without it (%.2f %% "
      "between two draws of the same frame)\n",
      lightsOn, share * 100.0, w, h, still * 100.0);
  RecordProperty("changed_percent", std::to_string(share * 100.0));
  EXPECT_LT(still, 0.005) << "the frame held still";
  EXPECT_GT(lightsOn, 0);
  EXPECT_GT(share, 0.2);
  dg::Time::timeScale = 1.0f;
  game.stop();
}

// By day no car carries lights.
TEST(NightTrackScene, ADayTrackHasNoCarLights) {
  gametest::GameContext game{"daylights"};
  ASSERT_TRUE(game.start(game.sceneOptions(2)));
  game.run(0.2);
  EXPECT_EQ(game.find("Headlights", true), nullptr);
  EXPECT_EQ(game.find("HeadlightLamp", true), nullptr);
  game.stop();
}

}  // namespace
