#pragma once
// The player's stored play options: one-thumb assists, vibration and the first-race hints.
// Each is a 0/1 integer in the preference store (StoreKeys); anything but 0 or 1 reads as the
// key's default.
#include "Assets/StoreKeys.h"

namespace PlayOptions {

/// The car accelerates on its own; the brake still works. Off by default.
inline constexpr const dg::IntKey& kAutoGas = StoreKeys::AutoGas;
/// A gentle pull toward the racing line while the player steers. Off by default.
inline constexpr const dg::IntKey& kSteeringAssist = StoreKeys::SteeringAssist;
/// The wheel on the right, the pedals on the left. Off by default.
inline constexpr const dg::IntKey& kHandSwap = StoreKeys::HandSwap;
/// Short vibrations on a gate pass and on contact with a bot. On by default.
inline constexpr const dg::IntKey& kVibration = StoreKeys::Vibration;
/// Set once the first race's hints have run; cleared to show them again.
inline constexpr const dg::IntKey& kHintsDone = StoreKeys::HintsDone;

bool get(const dg::IntKey& key);
void set(const dg::IntKey& key, bool on);

}  // namespace PlayOptions
