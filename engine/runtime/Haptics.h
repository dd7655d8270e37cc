#pragma once
// Short vibrations for touch feedback: the browser's vibration on phones, rumble on desktop
// controllers that have it. A device without either takes the call and does nothing.
namespace dg {

class Haptics {
 public:
  /// One pulse of `milliseconds` at `strength` (0..1).
  static void pulse(int milliseconds, float strength);
  /// Pulses asked for since the start (tests and the event log read it).
  static int pulseCount();
};

}  // namespace dg
