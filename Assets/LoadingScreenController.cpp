/*
 * Loads the scene chosen in the preferences behind a progress bar. Start settles on a valid scene
 * index and its picture, then LoadSceneAsync holds the new scene back while the load and a second,
 * purely timed bar run. Only after that bar does it allow activation. Both phases draw through
 * show, which keeps slider and label on the same value.
 */
#include "Assets/LoadingScreenController.h"

#include <cmath>
#include <cstdio>

#include "Assets/StoreKeys.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {
constexpr int kLoadingScene = 0;
constexpr int kGarageScene = 1;
// While activation is held back a load's progress stops here.
constexpr float kHeldProgress = 0.9f;
}  // namespace

std::string LoadingScreenController::percentLabel(float barValue) {
  // Converting NaN or infinity to int is undefined, so such a value reads as 0%.
  if (!std::isfinite(barValue)) barValue = 0.0f;
  const double percent = dg::math::roundHalfEven(static_cast<double>(barValue) * 100.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(percent));
  return buf;
}

void LoadingScreenController::Start() {
  int mapIndex = dg::Prefs::get(StoreKeys::SelectedMap, kGarageScene);
  // Loading ourselves again would never end; anything unknown goes to the garage.
  if (mapIndex == kLoadingScene || !dg::SceneManager::hasScene(mapIndex)) {
    dg::Log::warning("SelectedMap %d is not a scene to load, loading the garage", mapIndex);
    mapIndex = kGarageScene;
  }
  // Scene 0 is this one, so scene 1 takes picture 0.
  const int picture = mapIndex - 1;
  if (dg::Image* image = backgroundImage.get()) {
    if (picture >= 0 && picture < static_cast<int>(mapSprites.size()))
      image->sprite = mapSprites[static_cast<size_t>(picture)];
    else
      dg::Log::warning("LoadingScreenController: no picture for scene %d", mapIndex);
  }
  startRoutine(LoadSceneAsync(mapIndex));
}

void LoadingScreenController::show(float barValue) {
  if (dg::Slider* bar = progressBar.get()) bar->setValue(barValue);
  if (dg::Text* text = progressText.get()) text->setText(percentLabel(barValue));
}

dg::Routine LoadingScreenController::LoadSceneAsync(int mapIndex) {
  operation_ = dg::SceneManager::loadSceneAsync(mapIndex);
  // Must be set before the wait below, or the scene could take over before the bar has run.
  operation_->allowSceneActivation = false;
  while (operation_->progress() < kHeldProgress) {
    // Stretches the held range to the full bar: a progress of 0.45 shows as 50%.
    show(operation_->progress() / kHeldProgress);
    co_await dg::nextFrame();
  }
  if (dg::Slider* bar = progressBar.get()) bar->setValue(0.0f);
  co_await AnimateBar(1.0f);
  operation_->allowSceneActivation = true;
}

dg::Routine LoadingScreenController::AnimateBar(float duration) {
  float elapsed = 0.0f;
  while (elapsed < duration) {
    elapsed += dg::Time::deltaTime;
    // The last step usually overshoots the duration; the clamp makes it end on exactly 100%.
    const float t = duration > 0.0f ? dg::math::clamp01(elapsed / duration) : 1.0f;
    show(t);
    co_await dg::nextFrame();
  }
}
