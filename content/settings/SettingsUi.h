#pragma once
// The settings corner of a scene: a small gear button at the top of the screen that slides out
// the button panel, and the settings / pause panel with the four volume sliders and the money.
// On a track the pause panel also offers restart and home through a SceneNavigator.
#include "engine/core/Math.h"

namespace dg {
class GameObject;
class Scene;
}  // namespace dg
class SceneNavigator;

namespace content {

struct SettingsOptions {
  /// Where the gear button sits: its top right corner, reference px from the top right corner
  /// of the screen's safe area (x negative is to the left). The button panel slides out
  /// leftwards just below it.
  dg::Vec2 buttonOffset{0.0f, 0.0f};
  /// Side of the square gear button, reference px.
  float buttonSize = 110.0f;
  /// A track: the pause panel also shows restart and home, wired to `navigator`, or to the
  /// scene's SceneNavigator when that is null (one is added when the scene has none).
  bool raceControls = false;
  SceneNavigator* navigator = nullptr;
  /// Sort order of the settings canvas; it draws above the scene's HUD and below the loading
  /// overlay.
  int sortOrder = 60;
};

/// Adds the SettingsManager ("SettingsCanvas/SettingsManager") with its UI; returns the
/// canvas object.
dg::GameObject* addSettings(dg::Scene& scene, const SettingsOptions& options = {});

}  // namespace content
