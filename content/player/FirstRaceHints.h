#pragma once
#include "content/tracks/TrackData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace dg {
class GameObject;
class PanelGroup;
class RectTransform;
class Text;
}  // namespace dg

namespace content {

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

}  // namespace content
