#pragma once
// The race screen's controls: the steering wheel "SteeringWheel" bottom left, the pedals
// "GasPedal" and "BrakePedal" bottom right and the "RespawnButton". Each finger works on its
// own control, so steering and gas go together.
#include <functional>
#include <vector>

#include "content/tracks/TrackRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

namespace content {

/// A pedal: pointer down presses it, pointer up (wherever the finger went) releases it.
class PedalControl : public dg::Component, public dg::PointerHandler {
 public:
  std::function<void()> onPress;
  std::function<void()> onRelease;
  bool pressed() const { return pressed_; }

  void OnPointerDown(dg::PointerEventData& e) override;
  void OnPointerUp(dg::PointerEventData& e) override;
  void OnDisable() override;
  bool handles(dg::PointerEventKind k) const override {
    return k == dg::PointerEventKind::Down || k == dg::PointerEventKind::Up;
  }

 private:
  void show(bool down);
  bool pressed_ = false;
  int pointer_ = -1;
};

/// The keys written on the controls (arrows, Space) help at a keyboard and only clutter a
/// phone: they go once a finger touches the screen, for the rest of the run. Fingers come in as
/// pointers 1 and up; the mouse is pointer 0. On the race canvas.
class KeyHints : public dg::Component {
 public:
  std::vector<dg::Ref<dg::GameObject>> hints;
  static inline bool fingerSeen = false;
  void Start() override { Update(); }
  void Update() override;
};

/// Builds the race canvas with the controls; fills refs.raceCanvas and refs.steeringWheel.
void buildRaceControls(TrackRefs& refs);

}  // namespace content
