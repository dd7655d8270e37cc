#pragma once
// The ghost of the best race on this track with this car: a see-through copy of the car that
// drives the recorded path by the race clock. It has no collider and no rigid body, so it
// touches nothing, counts for nothing and never enters a trigger. A missing, cut or damaged
// ghost file is skipped with one log line.
#include <memory>
#include <string>
#include <vector>

#include "Assets/GhostFile.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Material;
class MeshRenderer;
}  // namespace dg

class GhostCar : public dg::Component {
 public:
  static inline dg::Ref<GhostCar> instance;

  /// Track and car whose ghost is shown; the file is looked up beside the preference store.
  int track = 2;
  int car = 0;
  int day = 0;  ///< yyyymmdd on a daily track: that day's ghost only
  /// The see-through renderers of the model (children of this object).
  std::vector<dg::Ref<dg::MeshRenderer>> renderers;
  /// Their materials, shared by all of them; "_Alpha" fades the ghost near the player.
  std::shared_ptr<dg::Material> material;
  /// Alpha at a distance from the player, and the closest it fades to.
  float alpha = 0.5f;
  float nearAlpha = 0.15f;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  /// Loads the ghost from a file; false (with one log line) when there is none to show.
  bool Load(const std::string& path);
  /// The recorded pose at t seconds of the race (clamped to the recording).
  GhostPose poseAt(double t) const;
  bool loaded() const { return !ghost_.poses.empty(); }
  bool shown() const { return shown_; }
  /// Race seconds the ghost was last placed at.
  double replaySeconds() const { return replaySeconds_; }
  const GhostData& data() const { return ghost_; }

  /// The stored setting (StoreKeys::Ghosts): 1 (default) shows ghosts, 0 hides them.
  static bool settingOn();
  /// Stores the setting; a ghost on the track appears or goes at once.
  static void setSetting(bool on);

 private:
  void show(bool on);
  GhostData ghost_;
  double replaySeconds_ = 0.0;
  float shownAlpha_ = -1.0f;
  bool shown_ = true;
  bool hidden_ = false;
};
