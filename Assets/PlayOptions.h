#pragma once
// The player's stored play options: one-thumb assists, vibration and the first-race hints.
// Each is a 0/1 integer in the preference store; anything but 0 or 1 reads as the default.
namespace PlayOptions {

/// The car accelerates on its own; the brake still works. Off by default.
inline constexpr const char* kAutoGas = "AutoGas";
/// A gentle pull toward the racing line while the player steers. Off by default.
inline constexpr const char* kSteeringAssist = "SteeringAssist";
/// The wheel on the right, the pedals on the left. Off by default.
inline constexpr const char* kHandSwap = "HandSwap";
/// Short vibrations on a gate pass and on contact with a bot. On by default.
inline constexpr const char* kVibration = "Vibration";
/// Set once the first race's hints have run; cleared to show them again.
inline constexpr const char* kHintsDone = "HintsDone";

bool get(const char* key);
void set(const char* key, bool on);
/// The default of a key above.
bool defaultOf(const char* key);

}  // namespace PlayOptions
