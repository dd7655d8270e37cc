#pragma once
// What the track scene does for the player beyond the race itself: the one-thumb assists
// (auto-gas, the steering assist and the swapped hands), the grace after a respawn, short
// vibrations, the point window's bar and the first race's hints.
#include <string>

#include "content/tracks/RacingLine.h"
#include "content/tracks/TrackRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace dg {
class Image;
class RectTransform;
class PanelGroup;
class Text;
}  // namespace dg

namespace content {

/// Physics layers of the bots and of the player's car while it passes through them.
inline constexpr int kBotLayer = 11;
inline constexpr int kGhostLayer = 12;

/// Seconds after a respawn flight lands in which the car passes through the bots.
inline constexpr float kRespawnGraceSeconds = 1.0f;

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

/// The first race's hints, one at a time along the top of the screen; they take no touches.
class FirstRaceHints : public dg::Component {
 public:
  enum Hint { Gas, Steer, Drift, Gate, Count };
  static const char* text(Hint h);

  dg::Ref<dg::PanelGroup> group;
  dg::Ref<dg::Text> label;
  /// The banner, and a rect it keeps clear of (the mini-map): on narrow screens it moves below.
  dg::Ref<dg::RectTransform> banner;
  dg::Ref<dg::RectTransform> keepClear;
  /// The start signal's text: no hint while it shows.
  dg::Ref<dg::GameObject> countdown;
  TrackData track;  // a copy: the builder's data goes with the builder
  bool skipGas = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// The hint on screen, or Count when none.
  Hint showing() const { return showing_; }
  bool followed(Hint h) const { return done_[h]; }

 private:
  bool relevant(Hint h) const;
  bool isFollowed(Hint h);
  void show(Hint h);
  void finish();
  void placeBanner();
  float bannerY_ = 0.0f;
  bool active_ = false;
  bool storeAtEnd_ = false;  // all followed in the race: the flag waits for its end
  bool done_[Count] = {false, false, false, false};
  Hint showing_ = Count;
  float steerHeld_ = 0.0f;
  float driftHeld_ = 0.0f;
  bool windowWasOpen_ = false;
  float shownFor_ = 0.0f;
  float sinceStart_ = 0.0f;
  dg::TweenHandle fade_;
};

/// Mirrors the race controls left to right (the hand swap): every control's anchors, pivot
/// and position flip about the screen's middle.
void mirrorRaceControls(dg::GameObject& raceCanvas);

/// Builds the aids of a track scene after the race content (reads the stored options).
void buildPlayerAids(TrackRefs& refs);

}  // namespace content
