// An evening of races in one run: garage, track, home, again. Whatever a visit makes it gives
// back, so the seventh round costs what the second did.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Assets/AdManager.h"
#include "Assets/MenuController.h"
#include "Assets/SceneNavigator.h"
#include "ShellFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiSystem.h"

namespace shelltest {
namespace {

class ChainedVisitsTest : public ShellTest {
 protected:
  // Runs frames until scene `index` is active, closing the interstitial of every third loading
  // screen as a player would.
  bool arrive(int index) {
    for (int i = 0; i < 900; ++i) {
      if (activeIndex() == index) return true;
      dg::GameObject* close =
          dg::SceneManager::persistentScene().find("AdCanvas/CloseButton", true);
      dg::Vec2 at;
      if (i % 30 == 29 && close && dg::UiSystem::screenCenterOf(close, at)) {
        dg::Input::injectPointer(0, dg::PointerPhase::Down, at);
        frame();
        dg::Input::injectPointer(0, dg::PointerPhase::Up, at);
      }
      frame();
    }
    return activeIndex() == index;
  }
};

TEST_F(ChainedVisitsTest, EachRoundGivesBackWhatItMade) {
  start(1);
  ASSERT_TRUE(arrive(1));
  std::vector<uint32_t> liveAfter;
  std::vector<size_t> rewardListenersAfter;
  for (int round = 0; round < 7; ++round) {
    frame(30);
    ASSERT_NE(navigator(), nullptr);
    navigator()->ChangeScene();
    ASSERT_TRUE(arrive(2)) << "round " << round;
    frame(10);
    navigator()->Home();
    ASSERT_TRUE(arrive(1)) << "round " << round;
    frame(2);
    liveAfter.push_back(dg::Object::liveCount());
    rewardListenersAfter.push_back(AdManager::onUserEarnedReward.heldCount());
  }
  EXPECT_EQ(liveAfter.back(), liveAfter[1]) << "objects left behind by a round";
  // The garage's menu listens for the rewarded ad while it is open; a player who never watches
  // one must not collect a dead listener a visit.
  EXPECT_EQ(rewardListenersAfter.back(), 1u);
  EXPECT_EQ(rewardListenersAfter.back(), rewardListenersAfter[1]);

  // The scene pictures are made once: the garage's track pictures and its overlay's are the
  // same textures, not a 0.5 MB copy for each screen of each round.
  auto* menu = scene().findFirst<MenuController>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->MapSS.size(), menu->trackOrder.size());
  ASSERT_GE(menu->trackOrder.size(), 2u);
  for (size_t k = 0; k < menu->trackOrder.size(); ++k) {
    const size_t picture = static_cast<size_t>(menu->trackOrder[k] - 1);
    ASSERT_LT(picture, navigator()->mapSprites.size());
    EXPECT_EQ(menu->MapSS[k], navigator()->mapSprites[picture].texture) << k;
  }
  EXPECT_TRUE(problems().empty()) << problems().front();
}

}  // namespace
}  // namespace shelltest
