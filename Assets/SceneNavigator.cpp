/*
 * Settles which scene comes next, clears the loading overlay, then fades it in and opens the
 * loading scene. Restart and home write SelectedMap themselves, while ChangeScene relies on the
 * value already stored. Each path first sets the time scale back to 1, because the fade runs on
 * game time and would never finish in a paused race.
 */
#include "Assets/SceneNavigator.h"

#include "Assets/StoreKeys.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {
constexpr int kLoadingScene = 0;
constexpr int kGarageScene = 1;
}  // namespace

void SceneNavigator::ChangeScene() {
  dg::Time::timeScale = 1.0f;
  resetOverlay();
  // Picture i belongs to scene i + 1, so a stored 2 picks index 1.
  showPicture(dg::Prefs::get(StoreKeys::RealSelectedMap) - 1);
  fadeInAndLeave(0.4f);
}

void SceneNavigator::ResetScene() {
  dg::Time::timeScale = 1.0f;
  const dg::Scene* active = dg::SceneManager::activeScene();
  const int index = active ? active->buildIndex() : gameObject().scene().buildIndex();
  // Naming the running scene as the target makes the loading scene open it again; the overlay
  // keeps its picture.
  dg::Prefs::set(StoreKeys::SelectedMap, index);
  resetOverlay();
  fadeInAndLeave(0.5f);
}

void SceneNavigator::Home() {
  dg::Time::timeScale = 1.0f;
  dg::Prefs::set(StoreKeys::SelectedMap, kGarageScene);
  resetOverlay();
  showPicture(0);
  fadeInAndLeave(0.4f);
}

void SceneNavigator::OnDestroy() {
  // A fade still running must not change scenes once this component is gone.
  fade_.kill();
}

void SceneNavigator::resetOverlay() {
  if (dg::Text* t = loadingText.get()) t->setText("0%");
  if (dg::Slider* s = loadingSlider.get()) s->setValue(0.0f);
}

void SceneNavigator::showPicture(int spriteIndex) {
  dg::Image* image = backgroundImage.get();
  if (!image) return;
  if (spriteIndex < 0 || spriteIndex >= static_cast<int>(mapSprites.size())) {
    dg::Log::warning("SceneNavigator: no picture for scene %d, keeping the current one",
                     spriteIndex + 1);
    return;
  }
  // Taken by reference, so a picture made here stays in mapSprites for the next call.
  dg::Sprite& picture = mapSprites[static_cast<size_t>(spriteIndex)];
  if (!picture.texture && pictureOf) picture = pictureOf(spriteIndex + 1);
  image->sprite = picture;
}

void SceneNavigator::fadeInAndLeave(float seconds) {
  dg::PanelGroup* group = loadingCanvasGroup.get();
  if (!group) {
    dg::Log::warning("SceneNavigator: no loading overlay, going to the loading scene at once");
    dg::SceneManager::loadScene(kLoadingScene);
    return;
  }
  // The overlay takes the touches from here on, so nothing under it is pressed twice.
  group->blocksRaycasts = true;
  group->interactable = true;
  fade_ = group->fade(1.0f, seconds);
  fade_.onComplete([] { dg::SceneManager::loadScene(kLoadingScene); });
}
