// The engine's voice: the gears it climbs through as the speed rises (the revs drop at every
// shift, the base rate stays the rule's), the harmonics of each car's engine under load and
// coasting, and the car voice in a race driven by the autopilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Assets/CarAudioManager.h"
#include "Assets/CarVoice.h"
#include "Assets/PlayerSO.h"
#include "GameContext.h"
#include "content/audio/CarSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace {

constexpr double kTau = 6.283185307179586;

// The rule's engine rate at a speed share.
float baseRate(float t) {
  return 0.8f + 0.7f * t;
}

TEST(EngineVoice, GearsClimbWithTheSpeedAndTheRevsDropAtEveryShift) {
  // Speed share -> gear and heard rate (base rate x revs), climbing from a standstill.
  struct Row {
    float t;
    int gear;
    float heardHz;  // 70 Hz at rate 1
  } rows[] = {
      {0.00f, 0, 56.0f},   // idle: the rule's 0.8
      {0.15f, 0, 72.9f},   // first gear near its top
      {0.17f, 1, 57.6f},   // second: the revs fall back
      {0.33f, 1, 82.6f},   // ... and climb again
      {0.35f, 2, 65.4f},   //
      {0.53f, 2, 93.9f},   //
      {0.55f, 3, 74.1f},   //
      {0.75f, 3, 106.4f},  //
      {0.77f, 4, 83.6f},   // top gear
      {1.00f, 4, 121.8f},  // flat out: the rule's 1.5 x 1.16
  };
  EngineGears g;
  float previousHeard = 0.0f;
  int previousGear = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t);
    g.select(r.t);
    EXPECT_EQ(g.gear, r.gear);
    const float heard = 70.0f * baseRate(r.t) * g.revs(r.t);
    EXPECT_NEAR(heard, r.heardHz, 0.2f);
    if (g.gear != previousGear) {
      EXPECT_LT(heard, previousHeard) << "a shift up drops the revs";
    } else {
      EXPECT_GE(heard, previousHeard) << "within a gear the revs climb";
    }
    previousHeard = heard;
    previousGear = g.gear;
  }
  // Down again: a speed hovering just under a shift point keeps its gear (no hunting), a
  // clear drop shifts down.
  EXPECT_EQ(g.select(0.74f), 0);
  EXPECT_EQ(g.gear, 4);
  EXPECT_EQ(g.select(0.70f), -1);
  EXPECT_EQ(g.gear, 3);
  EXPECT_EQ(g.select(0.52f), 0);
  EXPECT_EQ(g.gear, 3);
  EXPECT_EQ(g.select(0.49f), -1);
  EXPECT_EQ(g.gear, 2);
  EXPECT_EQ(g.select(0.0f), -1);
  EXPECT_EQ(g.gear, 0);
  EXPECT_FLOAT_EQ(g.revs(0.0f), 1.0f);  // a standstill idles at the rule's rate
  // A jump (a respawn at speed) lands in the right gear at once.
  EXPECT_EQ(g.select(0.9f), 1);
  EXPECT_EQ(g.gear, 4);
}

// Amplitude at k times 35 Hz (half the firing rate: the half orders are part of an engine's
// character) in a one-second loop, where each is a whole number of cycles.
double order(const std::vector<float>& s, int k) {
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double a = kTau * 35.0 * k * static_cast<double>(i) / content::kCarSoundRate;
    re += s[i] * std::cos(a);
    im += s[i] * std::sin(a);
  }
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(s.size());
}

// Share of the harmonic energy above the 8th harmonic (560 Hz at rate 1).
double brightness(const std::vector<float>& s) {
  double low = 0.0, high = 0.0;
  for (int k = 1; k <= 30; ++k) {
    const double a = order(s, 2 * k);
    (k <= 8 ? low : high) += a * a;
  }
  return high / (low + high);
}

TEST(EngineVoice, EachCarHasItsOwnHarmonicsHarderUnderLoad) {
  std::vector<std::vector<double>> spectra;
  for (int car = 0; car < content::kEngineCount; ++car) {
    SCOPED_TRACE(content::engineCharacter(car).name);
    const std::vector<float> gas = content::engineLoopSamples(car, true);
    const std::vector<float> coast = content::engineLoopSamples(car, false);
    ASSERT_EQ(gas.size(), static_cast<size_t>(content::kCarSoundRate));
    // Several harmonics of the firing rate, none of them alone the whole sound.
    int strong = 0;
    double strongest = 0.0, total = 0.0;
    std::vector<double> spectrum;
    for (int k = 1; k <= 32; ++k) {
      const double a = order(gas, k);
      spectrum.push_back(a);
      if (k % 2) continue;  // the firing rate's own harmonics
      strong += a > 0.02 ? 1 : 0;
      strongest = std::max(strongest, a * a);
      total += a * a;
    }
    EXPECT_GE(strong, 5);
    EXPECT_LT(strongest / total, 0.7);
    // Gas brings the upper harmonics up; coasting is rounder.
    EXPECT_GT(brightness(gas), 1.3 * brightness(coast));
    for (const std::vector<float>* loop : {&gas, &coast}) {
      float peak = 0.0f;
      for (float v : *loop) peak = std::max(peak, std::fabs(v));
      EXPECT_LE(peak, 0.71f);
    }
    spectra.push_back(spectrum);
  }
  // No two cars share a voice: their harmonic spectra differ clearly.
  for (size_t a = 0; a < spectra.size(); ++a)
    for (size_t b = a + 1; b < spectra.size(); ++b) {
      double dot = 0.0, na = 0.0, nb = 0.0;
      for (size_t k = 0; k < spectra[a].size(); ++k) {
        dot += spectra[a][k] * spectra[b][k];
        na += spectra[a][k] * spectra[a][k];
        nb += spectra[b][k] * spectra[b][k];
      }
      EXPECT_LT(dot / std::sqrt(na * nb), 0.97) << a << " vs " << b;
    }
}

TEST(EngineVoice, InARaceTheHeardRateIsTheRuleTimesTheGearAndGasHardensIt) {
  gametest::GameContext game{"voice"};
  ASSERT_TRUE(game.start(game.raceOptions()));  // the autopilot drives
  game.frame();
  CarAudioManager* audio = CarAudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  CarVoice* voice = audio->gameObject().getComponent<CarVoice>();
  ASSERT_NE(voice, nullptr);
  dg::AudioSource* motor = audio->Motor.get();
  dg::AudioSource* coast = voice->Coast.get();
  ASSERT_TRUE(motor && coast && coast->isPlaying());
  // At the start line, before the gas: the rule's idle, coasting.
  game.frame(120);
  EXPECT_NEAR(motor->pitch(), audio->minPitch, 0.02f);
  EXPECT_LT(voice->load(), 0.1f);
  EXPECT_GT(coast->volume(), motor->volume());
  int gears = 0, shifts = 0, lastGear = 0;
  float maxLoad = 0.0f;
  for (int i = 0; i < 40 * 60; ++i) {
    game.frame();
    const EngineGears& g = voice->gears();
    // The heard rate never strays from the rule by more than the gear's revs allow.
    ASSERT_GE(motor->pitch(), audio->pitch() * EngineGears::kLow - 1e-3f) << "frame " << i;
    ASSERT_LE(motor->pitch(), audio->pitch() * EngineGears::kHigh + 1e-3f) << "frame " << i;
    EXPECT_FLOAT_EQ(coast->pitch(), motor->pitch());
    gears = std::max(gears, g.gear);
    shifts += g.gear != lastGear ? 1 : 0;
    lastGear = g.gear;
    maxLoad = std::max(maxLoad, voice->load());
  }
  EXPECT_GE(gears, 2) << "the race never left second gear";
  EXPECT_GE(shifts, 2);
  EXPECT_GT(maxLoad, 0.9f);
}

}  // namespace
