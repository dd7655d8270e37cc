// The adaptive 3D scale, driven by made-up frame times: a device model turns the scale into a
// frame time, so the test runs the same decisions a slow phone would, without any clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/RenderQuality.h"

using namespace dg;

namespace {

constexpr float kBudget = 1000.0f / 60.0f;

/// Under vsync a frame that misses the display waits for the next one.
float vsynced(float busyMs) {
  return std::ceil(busyMs / kBudget - 1e-4f) * kBudget;
}

/// A device: fixed CPU work plus pixel work that grows with the scale squared.
struct Device {
  float cpuMs;
  float pixelMsAtFull;
  bool vsync = true;
  float busy(float scale) const { return cpuMs + pixelMsAtFull * scale * scale; }
  float period(float scale) const { return vsync ? vsynced(busy(scale)) : busy(scale); }
};

/// Runs the controller on a device (busy and period by scale) for some seconds of frames;
/// returns the changes made. lowMs, when given, gathers the time spent below full resolution.
template <class D>
int run(AdaptiveRenderScale& a, const D& d, float seconds, double* lowMs = nullptr) {
  const int before = a.changes();
  for (double t = 0; t < seconds * 1000.0;) {
    const float s = a.scale();
    const float p = d.period(s);
    a.update(p, d.busy(s));
    t += p;
    if (lowMs && s < 1.0f) *lowMs += p;
  }
  return a.changes() - before;
}

TEST(AdaptiveRenderScale, SettlesAtTheLargestScaleThatHoldsTheFrameRate) {
  const struct {
    Device device;
    float expected;
    const char* what;
  } cases[] = {
      {{3, 8}, 1.0f, "a fast device keeps full resolution"},
      {{3, 18}, 0.85f, "just too slow: one step down"},
      {{3, 25}, 0.7f, "pixel bound: the cost falls with the scale squared"},
      {{3, 60}, 0.5f, "the slowest: the floor scale, at whatever rate it manages"},
      {{3, 25, false}, 0.7f, "without vsync the same"},
      {{9, 5}, 1.0f, "mostly fixed work: a lower scale saves little, full resolution fits"},
  };
  for (const auto& c : cases) {
    AdaptiveRenderScale a(kBudget);
    run(a, c.device, 20);
    EXPECT_FLOAT_EQ(a.scale(), c.expected) << c.what;
    EXPECT_EQ(run(a, c.device, 120), 0) << "no flicker once settled: " << c.what;
  }
}

TEST(AdaptiveRenderScale, StepsDownUnderASlowPatchAndBackUpAfterHolding) {
  AdaptiveRenderScale a(kBudget);
  const Device fast{3, 8}, slow{3, 40};
  run(a, fast, 2);
  EXPECT_FLOAT_EQ(a.scale(), 1.0f);
  // Half a second of slow frames is enough to act; each step waits for the next window.
  run(a, slow, 0.6f);
  EXPECT_LT(a.scale(), 1.0f) << "steps down within a second";
  run(a, slow, 5);
  EXPECT_FLOAT_EQ(a.scale(), 0.5f) << "0.6 still misses the display (17.4 ms)";
  // Room again: it climbs back one scale at a time, holding each for a while.
  std::vector<double> ups;
  double t = 0;
  float last = a.scale();
  while (t < 15000) {
    const float p = fast.period(a.scale());
    a.update(p, fast.busy(a.scale()));
    t += p;
    if (a.scale() != last) {
      EXPECT_GT(a.scale(), last) << "only up while there is room";
      ups.push_back(t);
      last = a.scale();
    }
  }
  EXPECT_FLOAT_EQ(a.scale(), 1.0f) << "back to full resolution";
  ASSERT_EQ(ups.size(), 4u) << "0.5 -> 0.6 -> 0.7 -> 0.85 -> 1";
  for (size_t i = 1; i < ups.size(); ++i)
    EXPECT_GE(ups[i] - ups[i - 1], AdaptiveRenderScale::kBaseHoldMs) << "step " << i;
}

TEST(AdaptiveRenderScale, ClimbsBackWhenMostOfTheFrameDoesNotShrinkWithTheScale) {
  // A software rasteriser on a busy machine: most of the frame is vertex and game work. After a
  // slow patch (another program hogging the cores) it must not stay blurred for good just
  // because the pixel share alone would not pay for the step up.
  AdaptiveRenderScale a(kBudget);
  run(a, Device{20, 10}, 10);
  EXPECT_FLOAT_EQ(a.scale(), 0.5f);
  run(a, Device{11, 4}, 60);
  EXPECT_FLOAT_EQ(a.scale(), 0.85f) << "1.0 would take 15 ms: too close to the budget";
}

TEST(AdaptiveRenderScale, ShortHitchesAndSmallOverrunsDoNotChangeTheScale) {
  AdaptiveRenderScale a(kBudget);
  const Device fast{3, 8};
  run(a, fast, 2);
  // A few long frames (a scene object being built) in an otherwise fast second.
  for (int i = 0; i < 3; ++i) a.update(45.0f, 45.0f);
  run(a, fast, 1);
  EXPECT_FLOAT_EQ(a.scale(), 1.0f);
  // 57 frames a second without vsync: within the tolerance, not worth a blurrier picture.
  run(a, Device{3, 14.5f, false}, 10);
  EXPECT_FLOAT_EQ(a.scale(), 1.0f);
}

TEST(AdaptiveRenderScale, AStepUpThatFailsIsTriedLessAndLessOften) {
  // The prediction is wrong on this device: the next scale up costs far more than the pixels
  // say (a cache that no longer fits). Each failed trial doubles the wait before the next.
  struct Cliff {
    float busy(float s) const { return s > 0.8f ? 40.0f : 9.0f; }
    float period(float s) const { return vsynced(busy(s)); }
  } cliff;
  AdaptiveRenderScale a(kBudget);
  const int changes = run(a, cliff, 180);
  EXPECT_FLOAT_EQ(a.scale() > 0.8f ? 1.0f : 0.85f, 0.85f);
  EXPECT_LE(changes, 16) << "three minutes on the edge: trials at 2, 4, 8 ... 60 s, not every 2 s";
}

TEST(AdaptiveRenderScale, AStepDownThatSavesNothingIsTakenBack) {
  // Software GL on a slow machine: the smaller picture saves less than its upscale costs, so
  // every lower scale is slower than full resolution. A blurrier and slower picture helps
  // nobody: it goes back to full resolution, tries again only after a while, and less often.
  struct Upscaled {
    float busy(float s) const { return 17.0f + 3.0f * s * s + (s < 1.0f ? 3.0f : 0.0f); }
    float period(float s) const { return vsynced(busy(s)); }
  } device;
  AdaptiveRenderScale a(kBudget);
  double lowMs = 0;
  run(a, device, 600, &lowMs);
  const double lowSeconds = lowMs / 1000.0;
  EXPECT_FLOAT_EQ(a.scale(), 1.0f);
  // Ten minutes: trials at the start and after 30 s, 1, 2 and 4 minutes, each four steps down
  // (none pays) and one back; without the judgement it would sit at 0.5 for good.
  EXPECT_LE(a.changes(), 25);
  EXPECT_LT(lowSeconds, 30.0) << "below full resolution for seconds of the ten minutes";

  // Where a lower scale does pay, the same device steps down as before.
  AdaptiveRenderScale b(kBudget);
  run(b, Device{3, 25}, 20);
  EXPECT_FLOAT_EQ(b.scale(), 0.7f);
}

TEST(AdaptiveRenderScale, LowersTheScaleOnlyForFramesActuallyMissed) {
  // Fixed sequences of frame periods as a browser's animation frames deliver them (the work
  // of each frame well under its period, as when the page waits for the display), whatever the
  // scale: the scale chosen after each, and how soon it first dropped.
  const struct {
    const char* what;
    float seconds;
    float (*period)(int frame);
    float expected;
    float firstDropBeforeMs;  // 0: must never drop
  } cases[] = {
      {"uneven frames at the display's rate (10 and 23.3 ms in turn) keep full resolution", 30,
       [](int i) { return i % 2 ? 23.3f : 10.0f; }, 1.0f, 0},
      {"one in three frames late but the next one early keeps it too", 30,
       [](int i) { return i % 3 == 2 ? 26.0f : 12.0f; }, 1.0f, 0},
      {"a scene being built (one 400 ms frame, then six slow ones) is no trend", 30,
       [](int i) { return i == 60            ? 400.0f
                          : i > 60 && i < 67 ? 33.3f
                                             : 16.7f; }, 1.0f, 0},
      {"half a second of 50 frames a second, then the display's rate again", 30,
       [](int i) { return i >= 60 && i < 85 ? 20.0f : 16.7f; }, 1.0f, 0},
      {"50 frames a second for good: a step down after the second window", 2,
       [](int) { return 20.0f; }, 0.85f, 1100},
      {"every other frame missed (30 a second): a step down after one window", 0.7f,
       [](int) { return 33.3f; }, 0.85f, 600},
  };
  for (const auto& c : cases) {
    AdaptiveRenderScale a(kBudget);
    double t = 0, firstDrop = 0;
    for (int i = 0; t < c.seconds * 1000.0; ++i) {
      const float p = c.period(i);
      a.update(p, 5.0f);
      t += p;
      if (firstDrop == 0 && a.scale() < 1.0f) firstDrop = t;
    }
    EXPECT_FLOAT_EQ(a.scale(), c.expected) << c.what;
    if (c.firstDropBeforeMs == 0) {
      EXPECT_EQ(a.changes(), 0) << c.what;
    } else {
      EXPECT_GT(firstDrop, 0) << c.what;
      EXPECT_LT(firstDrop, c.firstDropBeforeMs) << c.what;
    }
  }
}

TEST(AdaptiveRenderScale, NonsenseFrameTimesAreIgnored) {
  AdaptiveRenderScale a(kBudget);
  for (float bad : {-1.0f, 0.0f, NAN, INFINITY, 5000.0f})
    for (int i = 0; i < 200; ++i) a.update(bad, bad);
  EXPECT_FLOAT_EQ(a.scale(), 1.0f);
  EXPECT_EQ(a.changes(), 0);
}

TEST(RenderQuality, NamesStoredValuesAndPinnedScales) {
  const struct {
    const char* name;
    int stored;
    RenderQuality q;
    float scale;
  } cases[] = {
      {"auto", 0, RenderQuality::Auto, 1.0f},
      {"low", 1, RenderQuality::Low, 0.5f},
      {"medium", 2, RenderQuality::Medium, 0.7f},
      {"high", 3, RenderQuality::High, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRenderQuality(c.name), c.q);
    EXPECT_STREQ(renderQualityName(c.q), c.name);
    EXPECT_EQ(renderQualityFromInt(c.stored), c.q);
    EXPECT_FLOAT_EQ(pinnedRenderScale(c.q), c.scale);
  }
  for (const char* bad : {"", "Auto", "ultra", "1"}) EXPECT_FALSE(parseRenderQuality(bad)) << bad;
  for (int bad : {-1, 4, 1000}) EXPECT_FALSE(renderQualityFromInt(bad)) << bad;
}

}  // namespace

TEST(AdaptiveDetail, GivesUpTheVignetteOnlyWhereItPaysAndFramesAreReallyLate) {
  // A device modelled by its frame period with the vignette drawn and without (the fixed
  // frame times a run would measure), whether the scale lets the detail step, and the state
  // after the run.
  struct Device {
    float (*full)(int frame);
    float (*reduced)(int frame);
  };
  const struct {
    const char* what;
    float seconds;
    Device device;
    bool mayStep;
    bool expectedReduced;
    int expectedChanges;
    float firstStepBeforeMs;  // 0: no limit checked
  } cases[] = {
      {"uneven frames at the display's rate (10 and 23.3 ms in turn) keep it",
       30,
       {[](int i) { return i % 2 ? 23.3f : 10.0f; }, [](int) { return 10.0f; }},
       true,
       false,
       0,
       0},
      {"a scene being built (one 400 ms frame, then six slow ones) is no trend",
       30,
       {[](int i) { return i == 60            ? 400.0f
                           : i > 60 && i < 67 ? 33.3f
                                              : 16.7f; },
        [](int) { return 12.0f; }},
       true,
       false,
       0,
       0},
      {"software GL at a wide screen: late frames, the step saves 2 ms, it stays",
       60,
       {[](int i) { return i % 4 == 3 ? 24.0f : 16.0f; },
        [](int i) { return i % 4 == 3 ? 21.0f : 14.0f; }},
       true,
       true,
       1,
       1200},
      {"a GPU where the vignette costs nothing: taken back after one window, tried every so "
       "often (30 s, then 60 s)",
       60,
       {[](int) { return 20.0f; }, [](int) { return 20.0f; }},
       true,
       false,
       4,
       1200},
      {"the scale still steps down and pays: the detail is left alone",
       30,
       {[](int) { return 20.0f; }, [](int) { return 15.0f; }},
       false,
       false,
       0,
       0},
  };
  for (const auto& c : cases) {
    AdaptiveDetail a(kBudget);
    double t = 0, firstStep = 0;
    for (int i = 0; t < c.seconds * 1000.0; ++i) {
      const float p = a.reduced() ? c.device.reduced(i) : c.device.full(i);
      a.update(p, c.mayStep);
      t += p;
      if (firstStep == 0 && a.changes() > 0) firstStep = t;
    }
    EXPECT_EQ(a.reduced(), c.expectedReduced) << c.what;
    EXPECT_EQ(a.changes(), c.expectedChanges) << c.what;
    if (c.firstStepBeforeMs > 0) {
      EXPECT_LT(firstStep, c.firstStepBeforeMs) << c.what;
    }
  }
}

TEST(AdaptiveDetail, ComesBackOnceTheFramesHaveRoomAndHoldsLongerAfterAFailedTry) {
  AdaptiveDetail a(kBudget);
  double t = 0;
  auto run = [&](double untilMs, float full, float reduced) {
    while (t < untilMs) {
      const float p = a.reduced() ? reduced : full;
      a.update(p, true);
      t += p;
    }
  };
  // Slow for 3 s: down, saving 4 ms.
  run(3000, 20.0f, 16.0f);
  ASSERT_TRUE(a.reduced());
  EXPECT_EQ(a.changes(), 1);
  // The load goes: 9 ms with the vignette off, 13 with it. Not back before the 10 s hold...
  run(9000, 13.0f, 9.0f);
  EXPECT_TRUE(a.reduced());
  // ...and back once held (9 + 4 < 14.2 ms).
  run(14000, 13.0f, 9.0f);
  EXPECT_FALSE(a.reduced());
  EXPECT_EQ(a.changes(), 2);
  // Slow again 3 s after: down again at 15 s (saving 8 ms), and as that try failed within 8 s,
  // the hold before the next one is doubled to 20 s.
  run(17000, 20.0f, 12.0f);
  ASSERT_TRUE(a.reduced());
  const int changes = a.changes();
  run(33000, 12.0f, 5.0f);  // 5 + 8 fits, but 20 s have not passed
  EXPECT_TRUE(a.reduced());
  EXPECT_EQ(a.changes(), changes);
  run(40000, 12.0f, 5.0f);
  EXPECT_FALSE(a.reduced());
}

TEST(AdaptiveDetail, NonsenseFrameTimesAreIgnored) {
  AdaptiveDetail a(kBudget);
  for (float bad : {-1.0f, 0.0f, NAN, INFINITY, 5000.0f})
    for (int i = 0; i < 200; ++i) a.update(bad, true);
  EXPECT_FALSE(a.reduced());
  EXPECT_EQ(a.changes(), 0);
}
