// Leaving a scene: what is written, the overlay fade, and the way through the loading scene.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Assets/LoadingScreenController.h"
#include "Assets/SceneNavigator.h"
#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "content/shell/ScenePictures.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

enum class Op { Change, Reset, Home };

// One row of the table: the state before the press, the press itself and what must follow.
// `picture` is an index into mapSprites counted from 0. In the Change rows it follows
// RealSelectedMap, while `target` follows SelectedMap: ChangePressedTwice stores 2 and 3, so it
// shows picture 1 and arrives in scene 3.
struct LeaveCase {
  const char* what;
  int from;
  Op op;
  float timeScale;      // what the pause left behind
  int realSelectedMap;  // < 0: not stored
  int selectedMapBefore;
  int selectedMapAfter;
  int fadeFrames;  // 0: no overlay, straight to the loading scene
  int target;
  int picture;  // -1: the overlay keeps the picture it had
  bool warns;
  bool bare = false;  // a navigator with none of its fields set
  int presses = 1;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.what;
}

class LeaveTest : public ShellTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, WritesTheTargetFadesInAndArrivesThroughTheLoadingScene) {
  const LeaveCase& c = GetParam();
  start(c.from);
  // A negative value leaves the key absent, so the key's own default applies: ChangeWithoutChoice
  // expects picture 1, which belongs to map 2.
  if (c.realSelectedMap >= 0) dg::Prefs::set(StoreKeys::RealSelectedMap, c.realSelectedMap);
  dg::Prefs::set(StoreKeys::SelectedMap, c.selectedMapBefore);
  frame();
  // The bare navigator has no overlay to read, so the checks of text, slider and picture below are
  // skipped for it.
  SceneNavigator* nav =
      c.bare ? scene().createObject("Bare")->addComponent<SceneNavigator>() : navigator();
  ASSERT_NE(nav, nullptr);
  const dg::Sprite pictureBefore = c.bare ? dg::Sprite{} : nav->backgroundImage->sprite;
  if (!c.bare) {
    // Values other than zero, so that the "0%" and 0.0f expected after the press prove a reset.
    nav->loadingText->setText("73%");
    nav->loadingSlider->setValue(0.73f);
  }
  // Set after the frame above, so the pause is in force when the press comes.
  dg::Time::timeScale = c.timeScale;

  // The presses follow one another with no frame between them, so the second comes while the first
  // leave has barely begun.
  for (int i = 0; i < c.presses; ++i) {
    switch (c.op) {
      case Op::Change:
        nav->ChangeScene();
        break;
      case Op::Reset:
        nav->ResetScene();
        break;
      case Op::Home:
        nav->Home();
        break;
    }
  }
  // No frame has run since the press: the time scale, the stored map and the overlay must all have
  // been changed by the call itself.
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), c.selectedMapAfter);
  if (!c.bare) {
    EXPECT_EQ(nav->loadingText->text(), "0%");
    EXPECT_EQ(nav->loadingSlider->value(), 0.0f);
    const dg::Sprite& shown = nav->backgroundImage->sprite;
    if (c.picture < 0)
      EXPECT_EQ(shown.texture, pictureBefore.texture);
    else
      EXPECT_EQ(shown.texture, nav->mapSprites[static_cast<size_t>(c.picture)].texture);
    // Two null textures would also compare equal above, so the picture must exist as well.
    if (c.picture >= 0) {
      EXPECT_NE(shown.texture, nullptr) << "no picture made for the leave";
    }
  }

  const int framesToLoading = runUntilScene(0, 120);
  ASSERT_GT(framesToLoading, 0);
  // The tolerance is one frame either way: a 24-frame fade may take 24 to 26 frames. Without an
  // overlay 1 or 2 pass, as 0 is ruled out above.
  EXPECT_NEAR(framesToLoading, c.fadeFrames + 1, 1);  // the load lands at the end of the frame
  ASSERT_GT(runUntilScene(c.target), 0) << "never arrived";
  // The start scene is in the list too, because the fixture listens before the engine starts.
  EXPECT_EQ(arrivals(),
            (std::vector<int>{c.from, 0, c.target}));  // one pass, even after two presses
  // Checked both ways: a row that warns needs at least one logged problem, and the others fail on
  // any.
  EXPECT_EQ(!problems().empty(), c.warns);
}

// The name generator turns `what` into part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Shell, LeaveTest,
    testing::Values(
        LeaveCase{"RestartTrack3", 3, Op::Reset, 1.0f, -1, 3, 3, 30, 3, -1, false},
        LeaveCase{"RestartTrack2FromPause", 2, Op::Reset, 0.0f, -1, 2, 2, 30, 2, -1, false},
        LeaveCase{"HomeFromPause", 2, Op::Home, 0.0f, -1, 2, 1, 24, 1, 0, false},
        LeaveCase{"HomeFromTrack3", 3, Op::Home, 1.0f, -1, 3, 1, 24, 1, 0, false},
        LeaveCase{"ChangeToTrack3", 2, Op::Change, 1.0f, 3, 3, 3, 24, 3, 2, false},
        LeaveCase{"ChangeWithoutChoice", 2, Op::Change, 1.0f, -1, 2, 2, 24, 2, 1,
                  false},  // default 2
        LeaveCase{"ChangePressedTwice", 2, Op::Change, 1.0f, 2, 3, 3, 24, 3, 1, false, false, 2},
        LeaveCase{"ChangeWithUnknownMap", 2, Op::Change, 1.0f, 7, 3, 3, 24, 3, -1, true},
        LeaveCase{"HomeWithoutOverlay", 3, Op::Home, 0.0f, -1, 3, 1, 0, 1, -1, true, true}),
    [](const testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.what); });

// A track keeps only the garage's picture, which its overlay starts on: the garage's track
// pictures go with the garage, and the way back paints them again for the loading screen.
TEST_F(ShellTest, ATrackKeepsOnlyTheGaragePictureAndTheWayBackPaintsTheRest) {
  start(1);
  frame();
  SceneNavigator* garageNav = navigator();
  ASSERT_NE(garageNav, nullptr);
  ASSERT_EQ(garageNav->mapSprites.size(), static_cast<size_t>(content::kScenePictures));
  // Weak pointers, so the test does not itself keep the garage's textures alive and expired() can
  // tell whether anything else does.
  std::vector<std::weak_ptr<dg::Texture>> made;
  for (const dg::Sprite& s : garageNav->mapSprites) {
    ASSERT_NE(s.texture, nullptr);
    made.push_back(s.texture);
  }
  dg::Prefs::set(StoreKeys::RealSelectedMap, 2);
  garageNav->ChangeScene();
  ASSERT_GT(runUntilScene(2), 0);

  // The garage's navigator went with its scene, so the track's own is looked up here.
  SceneNavigator* nav = navigator();
  ASSERT_NE(nav, nullptr);
  ASSERT_EQ(nav->mapSprites.size(), static_cast<size_t>(content::kScenePictures));
  EXPECT_EQ(nav->mapSprites.front().texture, made.front().lock()) << "the garage's, not a copy";
  EXPECT_EQ(nav->backgroundImage->sprite.texture, nav->mapSprites.front().texture);
  // Starts at 1 because picture 0, the garage's, is the one that stays.
  for (size_t k = 1; k < made.size(); ++k) {
    EXPECT_EQ(nav->mapSprites[k].texture, nullptr) << k;
    EXPECT_TRUE(made[k].expired()) << "picture " << k << " outlived the garage";
  }

  nav->Home();
  // Stops on the first frame the loading scene is active, so its pictures can be read before it
  // moves on to the garage.
  ASSERT_GT(runUntilScene(0), 0);
  LoadingScreenController* loading = loadingScreen();
  ASSERT_NE(loading, nullptr);
  ASSERT_EQ(loading->mapSprites.size(), static_cast<size_t>(content::kScenePictures));
  for (const dg::Sprite& s : loading->mapSprites) {
    ASSERT_NE(s.texture, nullptr);
    EXPECT_EQ(s.texture->width(), content::kPictureWidth);
    EXPECT_EQ(s.texture->height(), content::kPictureHeight);
  }
  // Shared, and painted again as they were drawn the first time.
  const std::vector<dg::Sprite> shared = content::scenePictures();
  for (size_t k = 0; k < shared.size(); ++k) {
    EXPECT_EQ(shared[k].texture, loading->mapSprites[k].texture) << k;
    // screenPicture counts from 1, so sprite 0 is compared with picture 1. The fresh one is a
    // separate texture, hence the comparison of pixels and not of pointers.
    const dg::Sprite fresh = content::screenPicture(static_cast<int>(k) + 1, content::kPictureWidth,
                                                    content::kPictureHeight);
    EXPECT_TRUE(fresh.texture->pixels() == shared[k].texture->pixels()) << k;
  }
  ASSERT_GT(runUntilScene(1), 0);
  // The streamed front() is evaluated only when the check fails, so it is not reached with an
  // empty list.
  EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(ShellTest, OverlayLetsTouchesThroughUntilItFadesIn) {
  start(2);
  frame();
  SceneNavigator* nav = navigator();
  ASSERT_NE(nav, nullptr);
  dg::PanelGroup* group = nav->loadingCanvasGroup.get();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha(), 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
  nav->Home();
  // Blocking starts with the press itself, before the overlay has become visible.
  EXPECT_TRUE(group->blocksRaycasts);
  frame(12);
  EXPECT_GT(group->alpha(), 0.3f);
  EXPECT_LT(group->alpha(), 1.0f);
  // 12 + 11 = 23 frames, one short of the 24-frame fade, so `group` still belongs to a live scene.
  // A linear fade would stand at 23/24, about 0.958, just over the bound below.
  frame(11);  // the scene is replaced in the frame the fade ends
  EXPECT_GT(group->alpha(), 0.95f);
  EXPECT_EQ(activeIndex(), 2);
}

}  // namespace
}  // namespace shelltest
