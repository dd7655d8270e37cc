#pragma once
// What the track scene does for the player beyond the race itself: the one-thumb assists
// (auto-gas, the steering assist; the swapped hands are mirrorRaceControls), the grace after a
// respawn, short vibrations and the point window's bar. The first race's hints are
// FirstRaceHints; PlayerAidsUi builds both.
#include <string>
#include <utility>
#include <vector>

#include "content/tracks/RacingLine.h"
#include "content/tracks/TrackRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class RaceCarController;
namespace dg {
class GameObject;
class Image;
class RectTransform;
class PanelGroup;
class Text;
class Transform;
}  // namespace dg

namespace content {

/// Physics layers of the bots and of the player's car while it passes through them.
inline constexpr int kBotLayer = 11;
inline constexpr int kGhostLayer = 12;

/// Seconds after a respawn flight lands in which the car passes through the bots.
inline constexpr float kRespawnGraceSeconds = 1.0f;

/// True while `car` races: enabled, with its player record, and the race not over. The aids and
/// the first race's hints act only then.
bool playerRacing(const RaceCarController* car);
/// Puts `t` and everything under it on `layer`; with `saved`, notes each object's layer before.
void setLayerDeep(dg::Transform& t, int layer,
                  std::vector<std::pair<dg::Ref<dg::GameObject>, int>>* saved = nullptr);

class PlayerAids : public dg::Component {
 public:
  bool autoGas = false;
  bool steeringAssist = false;
  bool vibration = true;
  /// The point window's bar under the points; its fill runs down with the window.
  dg::Ref<dg::PanelGroup> windowGroup;
  dg::Ref<dg::Image> windowFill;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// True while the player's car passes through the bots.
  bool inGrace() const { return ghost_; }
  /// The steering assist's wheel degrees for a player wheel and the wheel the line asks for:
  /// a gentle share of the difference, never more than a small bound, never turning the wheel
  /// past straight against the player.
  static float assistFor(float playerWheel, float lineWheel);

  RacingLine line;

 private:
  void driveAutoGas();
  void steer();
  void graceStep();
  void setGhost(bool on);
  static void onEvent(const char* line, void* user);
  int listener_ = 0;
  bool ghost_ = false;
  int nearest_ = 0;
  bool lineReady_ = false;
};

}  // namespace content
