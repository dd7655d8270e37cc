#pragma once
// What the player's car sounds like on top of the engine rate CarAudioManager keeps: gears (the
// revs climb through each gear and drop at every shift), the load (a harder voice under gas, a
// softer one coasting, crossfaded between two loops of the same engine), the tyres (the screech
// follows how far the car slides, not merely whether it drifts) and the pause (the car's voices
// hold where they are while the game stands still and go on from there). After the finish the
// engine winds down and settles at an idle instead of a drone.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class AudioSource;
}
class CarAudioManager;

/// The gearbox the engine voice follows: five gears over the speed share (speed / top speed).
struct EngineGears {
  static constexpr int kGears = 5;
  /// Speed share at which each gear tops out; the last runs to 1.
  static constexpr float kTop[kGears] = {0.16f, 0.34f, 0.54f, 0.76f, 1.0f};
  /// A gear is left downwards only this far under its start, so a speed that hovers at a
  /// shift point does not shift back and forth.
  static constexpr float kDownshiftMargin = 0.04f;
  /// Revs on top of the base rate: a gear starts at kLow and tops out at kHigh (first gear
  /// starts at 1, the idle).
  static constexpr float kLow = 0.88f;
  static constexpr float kHigh = 1.16f;

  int gear = 0;
  /// Follows the speed share t; returns +1 on an upshift, -1 on a downshift, 0 otherwise.
  int select(float t);
  /// The rev factor of the current gear at speed share t.
  float revs(float t) const;
};

class CarVoice : public dg::Component {
 public:
  /// The car audio this voice shapes; its Motor plays the engine under load and its Tires the
  /// screech.
  dg::Ref<CarAudioManager> audio;
  /// The same engine coasting: plays beside Motor at the same rate, crossfaded by the load.
  dg::Ref<dg::AudioSource> Coast;
  /// The engine's volume under full load (the coasting voice plays softer).
  float motorVolume = 0.5f;
  /// The screech at its widest slide.
  float screechVolume = 0.6f;
  /// Heard engine rate after the finish: the car idles rather than droning at the wind-down's
  /// end.
  float idlePitch = 0.72f;
  /// The idle's share of motorVolume. Louder than coasting in the race: it carries the result
  /// screen with the music, which the race end halves.
  float idleLevel = 0.95f;

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  /// 0 coasting .. 1 full gas, as heard.
  float load() const { return load_; }
  /// 0 gripping .. 1 at the widest slide, as heard.
  float slide() const { return slide_; }
  const EngineGears& gears() const { return gears_; }
  /// The engine rate the voice plays at (the base rate times the gear's revs).
  float heardPitch() const { return heard_; }

 private:
  void holdVoices(bool hold);
  void shapeEngine(float dt);
  void shapeScreech(float dt);

  EngineGears gears_;
  float revs_ = 1.0f;
  float load_ = 0.0f;
  float slide_ = 0.0f;
  float heard_ = 1.0f;
  float lift_ = 0.0f;  // seconds of throttle lift left after an upshift
  bool held_ = false;
  // What the screech's own fade and pitch tween last set, so the slide scales them without
  // compounding frame after frame.
  float tireVolumeBase_ = 0.0f, tireVolumeWritten_ = -1.0f;
  float tirePitchBase_ = 1.0f, tirePitchWritten_ = -1.0f;
};
