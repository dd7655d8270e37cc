// The loading scene: which scene it loads, its picture, and how the bar follows the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <semaphore>

#include "Assets/LoadingScreenController.h"
#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "content/shell/ScenePictures.h"
#include "content/shell/SharpPicture.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

TEST(LoadingScreenLabel, PercentRoundsHalvesToEven) {
  struct Case {
    float bar;
    const char* label;
  };
  const Case cases[] = {
      {0.0f, "0%"},    {0.125f, "12%"},  // 12.5 goes down to the even 12
      {0.375f, "38%"},                   // 37.5 goes up to the even 38
      {0.625f, "62%"}, {0.5f, "50%"},
      {1.0f, "100%"},  {NAN, "0%"},  // never a garbage number on screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadingScreenController::percentLabel(c.bar), c.label) << c.bar;
}

struct LaunchCase {
  const char* what;
  int storedMap;  // < 0: no key stored
  int expectedScene;
  int expectedPicture;
  bool warns;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
  *os << c.what;
}

class LaunchTest : public ShellTest, public testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchTest, LoadsTheStoredSceneBehindItsPictureAfterAFullBarRun) {
  const LaunchCase& c = GetParam();
  start(0);
  if (c.storedMap >= 0) dg::Prefs::set(StoreKeys::SelectedMap, c.storedMap);
  frame();  // the controller's first frame
  LoadingScreenController* loading = loadingScreen();
  ASSERT_NE(loading, nullptr);
  ASSERT_EQ(loading->mapSprites.size(), static_cast<size_t>(content::kScenePictures));
  // The scene's picture, drawn for the screen in place of its thumbnail.
  auto* sharp = loading->backgroundImage->gameObject().getComponent<content::SharpPicture>();
  ASSERT_NE(sharp, nullptr);
  EXPECT_EQ(sharp->drawnScene(), c.expectedPicture + 1);
  const auto& shown = loading->backgroundImage->sprite.texture;
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, loading->mapSprites[static_cast<size_t>(c.expectedPicture)].texture);
  // As wide as the picture covers the screen with, up to the cap.
  const float cover = std::max(static_cast<float>(dg::Screen::width) / content::kPictureWidth,
                               static_cast<float>(dg::Screen::height) / content::kPictureHeight);
  const float wide =
      std::min(cover * content::kPictureWidth, static_cast<float>(content::kScreenPictureWidth));
  EXPECT_NEAR(shown->width(), std::max(wide, static_cast<float>(content::kPictureWidth)), 1.0f);

  // These scenes prepare within a frame, so what shows is the one-second run from 0 to 100 %.
  std::vector<float> bar;
  std::string lastLabel;
  int frames = 0;
  while (activeIndex() == 0 && frames < 600) {
    bar.push_back(loading->progressBar->value());
    lastLabel = loading->progressText->text();
    frame();
    ++frames;
  }
  ASSERT_EQ(activeIndex(), c.expectedScene);
  EXPECT_EQ(lastLabel, "100%");
  EXPECT_FLOAT_EQ(bar.back(), 1.0f);
  size_t zero = 0;  // last frame the bar stood at 0: the start of the run
  for (size_t i = 0; i < bar.size(); ++i)
    if (bar[i] == 0.0f) zero = i;
  for (size_t i = zero + 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]) << "frame " << i;
  const size_t runFrames = bar.size() - zero;
  EXPECT_GE(runFrames, 60u);  // a full second at 1/60 s
  EXPECT_LE(runFrames, 64u);
  EXPECT_EQ(arrivals(), (std::vector<int>{0, c.expectedScene}));
  EXPECT_EQ(!problems().empty(), c.warns);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, LaunchTest,
    testing::Values(LaunchCase{"FirstLaunch", -1, 1, 0, false},  // no keys: the garage
                    LaunchCase{"Track3", 3, 3, 2, false}, LaunchCase{"Track2", 2, 2, 1, false},
                    LaunchCase{"DayTrack", 4, 4, 3, false},
                    LaunchCase{"NightTrack", 5, 5, 4, false},
                    LaunchCase{"UnknownIndex", 9, 1, 0, true},
                    LaunchCase{"ItselfWouldLoop", 0, 1, 0, true}),
    [](const testing::TestParamInfo<LaunchCase>& i) { return std::string(i.param.what); });

// A track whose preparation stops at two progress values until the test lets it go on.
struct Gate {
  std::counting_semaphore<16> reached{0};
  std::counting_semaphore<16> go{0};
};
Gate gGate;

class SlowTrack : public dg::SceneBuilder {
 public:
  void prepare(std::atomic<float>& progress) override {
    for (float v : {0.125f, 0.5f}) {
      progress = v;
      gGate.reached.release();
      gGate.go.acquire();
    }
  }
  void build(dg::Scene&) override {}
};

class SlowLoadTest : public ShellTest {
 protected:
  void TearDown() override {
    gGate.go.release(4);  // never leave the loader blocked, even when a check failed
    ShellTest::TearDown();
  }
};

TEST_F(SlowLoadTest, BarFollowsTheLoadThenHoldsActivationForTheRun) {
  dg::SceneManager::registerScene(2, "SlowTrack", [] { return std::make_unique<SlowTrack>(); });
  start(0);
  dg::SceneManager::setDeterministicLoads(false);  // the load really runs beside the frames here
  dg::Prefs::set(StoreKeys::SelectedMap, 2);
  frame();
  LoadingScreenController* loading = loadingScreen();
  ASSERT_NE(loading, nullptr);

  gGate.reached.acquire();  // progress 0.9 * 0.125
  frame();
  EXPECT_NEAR(loading->progressBar->value(), 0.125f, 1e-6f);
  EXPECT_EQ(loading->progressText->text(), "12%");

  gGate.go.release();
  gGate.reached.acquire();  // progress 0.45
  frame();
  EXPECT_NEAR(loading->progressBar->value(), 0.5f, 1e-6f);
  EXPECT_EQ(loading->progressText->text(), "50%");

  dg::SceneManager::setDeterministicLoads(true);  // the next frame end waits for the loader
  gGate.go.release();
  frame(2);
  EXPECT_EQ(activeIndex(), 0);  // loaded, but held back for the bar's run
  EXPECT_LT(loading->progressBar->value(), 0.1f);
  const int frames = runUntilScene(2);
  EXPECT_GE(frames, 55);
  EXPECT_LE(frames, 64);
}

// The same drawing at any size: a picture drawn at twice the thumbnail's size, averaged back
// down 2x2, is the thumbnail to within a shade, and its edges are smooth (anti-aliased), not
// blocks of the thumbnail's pixels.
TEST(ScenePictures, EveryPictureIsOneDrawingAtAnySizeWithSmoothEdges) {
  for (int scene = 1; scene <= content::kScenePictures; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    content::paintScenePicture(scene);
    const dg::Sprite thumb = content::scenePictures()[static_cast<size_t>(scene - 1)];
    const dg::Sprite big =
        content::screenPicture(scene, 2 * content::kPictureWidth, 2 * content::kPictureHeight);
    ASSERT_EQ(big.texture->width(), 2 * content::kPictureWidth);
    ASSERT_EQ(big.texture->height(), 2 * content::kPictureHeight);
    const auto& a = thumb.texture->pixels();
    const auto& b = big.texture->pixels();
    const int w = content::kPictureWidth, h = content::kPictureHeight, bw = 2 * w;
    double diff = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) {
          auto at = [&](int bx, int by) {
            return static_cast<int>(b[(static_cast<size_t>(by) * bw + bx) * 4 + k]);
          };
          const int mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                            at(2 * x + 1, 2 * y + 1) + 2) /
                           4;
          diff += std::abs(mean - static_cast<int>(a[(static_cast<size_t>(y) * w + x) * 4 + k]));
        }
    EXPECT_LT(diff / (w * h * 3.0), 3.0) << "mean difference per channel, of 255";
    // Pixel art magnified 2x repeats each pixel in 2x2 blocks; a drawing made at the size has
    // its own detail: many blocks whose four pixels differ.
    int detailed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t p = (static_cast<size_t>(2 * y) * bw + 2 * x) * 4;
        if (b[p] != b[p + 4] || b[p] != b[p + bw * 4]) ++detailed;
      }
    EXPECT_GT(detailed, w * h / 50);
  }
}

}  // namespace
}  // namespace shelltest
