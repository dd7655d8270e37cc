#pragma once
// Every key the game keeps in the preference store, with its type and default: read and write
// them as dg::Prefs::get(StoreKeys::Money) and dg::Prefs::set(StoreKeys::Money, 5), so a
// misspelt key does not compile. The names are what players' files hold and never change, even
// where they read oddly ("Zorluk" is the difficulty, "isCarLocked<n>" is 1 once car n is
// unlocked); tests/game/shell/StoreKeysTest.cpp pins each one. The engine declares its own keys
// (engine/prefs/EngineKeys.h); they are listed here too, so this is the whole list.
#include "engine/prefs/EngineKeys.h"
#include "engine/prefs/PrefKey.h"

namespace StoreKeys {

// --- the player's wallet and choices (garage) ---

/// Coins. 0 on a first visit, when the market tops it up to the starting money.
inline constexpr dg::IntKey Money{"Money", 0};
/// The chosen car, 0..CarCount-1.
inline constexpr dg::IntKey SelectedCar{"SelectedCar", 0};
/// The chosen paint of the car.
inline constexpr dg::IntKey SelectedVariant{"SelectedVariant", 0};
/// The scene the loading screen opens next (1: the garage, 2 and 3: the tracks).
inline constexpr dg::IntKey SelectedMap{"SelectedMap", 1};
/// The track chosen in the garage (2 or 3), kept while SelectedMap points at the garage.
inline constexpr dg::IntKey RealSelectedMap{"RealSelectedMap", 2};
/// The bots' difficulty: 0 easy, 1 medium, 2 hard.
inline constexpr dg::IntKey Zorluk{"Zorluk", 0};
/// What the garage's start button and a race's restart start: 0 a race against the bots, 1 a
/// time trial alone against the ghost (Assets/TimeTrial.h).
inline constexpr dg::IntKey RaceMode{"RaceMode", 0};

/// 1 once car `car` is unlocked (car 0 always is): "isCarLocked<car>".
inline dg::IntKey carUnlocked(int car) {
  return dg::IntKey::composed(0, "isCarLocked", car);
}
/// The level bought of upgrade `upgrade` (0 power, 1 gas, 2 jack) of car `car`, from 1:
/// "<car>Upgrade<upgrade>".
inline dg::IntKey upgradeLevel(int car, int upgrade) {
  return dg::IntKey::composed(1, car, "Upgrade", upgrade);
}

// --- records (hundredths of a second; 0 or absent: no time yet) ---

/// The best lap of car `car` on track `track` (the scene index): "BestLap<track>Car<car>".
inline dg::IntKey bestLap(int track, int car) {
  return dg::IntKey::composed(0, "BestLap", track, "Car", car);
}
/// The best race of car `car` on track `track`: "BestRace<track>Car<car>".
inline dg::IntKey bestRace(int track, int car) {
  return dg::IntKey::composed(0, "BestRace", track, "Car", car);
}

/// The track of the day's bests are the day's own: the same names with "Day<yyyymmdd>" after
/// them ("BestRace4Car0Day20270103"), so yesterday's time never stands against today's road.
inline dg::IntKey bestLapOfDay(int track, int car, int day) {
  return dg::IntKey::composed(0, "BestLap", track, "Car", car, "Day", day);
}
inline dg::IntKey bestRaceOfDay(int track, int car, int day) {
  return dg::IntKey::composed(0, "BestRace", track, "Car", car, "Day", day);
}

// --- settings ---

/// Mixer volumes, slider positions 0..1.
inline constexpr dg::FloatKey MasterVolume{"MasterVolume", 1.0f};
inline constexpr dg::FloatKey MusicVolume{"MusicVolume", 1.0f};
inline constexpr dg::FloatKey MotorVolume{"MotorVolume", 1.0f};
inline constexpr dg::FloatKey EffectVolume{"EffectVolume", 1.0f};
/// 1 while the ghost of the best race drives along (on by default).
inline constexpr dg::IntKey Ghosts{"Ghosts", 1};
/// The play options, each 0 or 1 (Assets/PlayOptions.h says what they do).
inline constexpr dg::IntKey AutoGas{"AutoGas", 0};
inline constexpr dg::IntKey SteeringAssist{"SteeringAssist", 0};
inline constexpr dg::IntKey HandSwap{"HandSwap", 0};
inline constexpr dg::IntKey Vibration{"Vibration", 1};
inline constexpr dg::IntKey HintsDone{"HintsDone", 0};
/// The 3D render quality, stored by the engine.
using dg::EngineKeys::RenderQuality;

}  // namespace StoreKeys
