#pragma once
// RACE or TIME TRIAL, over the garage's start button: two halves of one switch, the chosen one
// lit. The start button says what it starts ("RACE" or "TRIAL"), the difficulty dims for a
// trial (there are no bots to set it for), and T on the keyboard flips the choice. The choice
// is stored (StoreKeys::RaceMode), so a race's restart and the next visit keep it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
class Image;
class PanelGroup;
class Scene;
class Text;
class Transform;
}  // namespace dg

namespace content {

class RaceModeToggle : public dg::Component {
 public:
  dg::Ref<dg::Image> RaceFace;
  dg::Ref<dg::Image> TrialFace;
  dg::Ref<dg::Text> RaceLabel;
  dg::Ref<dg::Text> TrialLabel;
  /// The start button's own label.
  dg::Ref<dg::Text> StartLabel;
  /// The difficulty panel's group: dimmed and untouchable for a trial.
  dg::Ref<dg::PanelGroup> Difficulty;
  /// The switch itself: put away while the market's buy screen (its CLOSE there) is open.
  dg::Ref<dg::GameObject> Panel;

  void Awake() override;
  void Update() override;
  void Choose(bool timeTrial);
  bool timeTrial() const { return timeTrial_; }

 private:
  void show();
  bool timeTrial_ = false;
};

/// Builds the switch over the button named "RaceButton" in root (logged and skipped without it).
RaceModeToggle* addRaceModeToggle(dg::Scene& scene, dg::Transform* root);

}  // namespace content
