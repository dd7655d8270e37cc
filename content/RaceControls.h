#pragma once
// The race screen's controls: the steering wheel "SteeringWheel" bottom left, the pedals
// "GasPedal" and "BrakePedal" bottom right and the "RespawnButton". Each finger works on its
// own control, so steering and gas go together.
#include <functional>

#include "content/TrackRefs.h"
#include "engine/core/Component.h"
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

/// Builds the race canvas with the controls; fills refs.raceCanvas and refs.steeringWheel.
void buildRaceControls(TrackRefs& refs);

}  // namespace content
