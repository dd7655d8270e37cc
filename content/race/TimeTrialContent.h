#pragma once
// The time trial's pieces of a track scene (built instead of the bots when the stored race mode
// says so, Assets/TimeTrial.h): the "TIME TRIAL" panel with its restart button where the rank
// would be, the split box against the ghost, and the result card's time-trial lines.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class GameManager;
class RaceClock;
class SceneNavigator;
namespace dg {
class GameObject;
class Text;
}  // namespace dg

namespace content {

struct RaceHud;
struct TrackRefs;

/// Fills the result card once the trial is settled and restarts the trial on R.
class TimeTrialScreens : public dg::Component {
 public:
  dg::Ref<GameManager> race;
  dg::Ref<RaceClock> clock;
  dg::Ref<SceneNavigator> navigator;
  /// The card's line under the title: the delta against the best before this run.
  dg::Ref<dg::Text> DeltaText;
  /// Under the card's two captions: the points paid x 1, the best race now.
  dg::Ref<dg::Text> PointsText;
  dg::Ref<dg::Text> BestText;
  /// The HUD's restart: put away at the finish, where the card offers TRY AGAIN.
  dg::Ref<dg::GameObject> RestartButton;

  void Update() override;
  /// Restarts the trial through the loading scene, as the race's restart does (once).
  void Restart();
  bool filled() const { return filled_; }

 private:
  void fill();
  bool filled_ = false;
  bool restarting_ = false;
};

/// Turns the race just built into a time trial; call after the race content and the settings.
void buildTimeTrial(TrackRefs& refs, const RaceHud& hud);

}  // namespace content
