#pragma once
// Synthesised loops of the player's car: the engine hum and the tyre screech, and the builder
// that puts the car audio into a track scene. The clips are made once per run and kept for its
// whole life.
#include <vector>

namespace dg {
class AudioClip;
}

namespace content {

struct CarSounds {
  dg::AudioClip* Engine = nullptr;       ///< engine under load, one second; pitch 1 fires at 70 Hz
  dg::AudioClip* EngineCoast = nullptr;  ///< the same engine coasting, as long as Engine
  dg::AudioClip* Screech = nullptr;      ///< tyre screech loop, one second
};

/// One engine's character: how its harmonics fall off, how it lopes and rasps.
struct EngineCharacter {
  const char* name;
  float tilt;         ///< harmonic k has 1 / k^tilt of the first's amplitude under load
  float evenBoost;    ///< the 2nd and 4th harmonics against the rest
  float lope;         ///< half-order components (uneven firing)
  float rasp;         ///< combustion noise under load
  float resonanceHz;  ///< where the exhaust's body resonance lifts the harmonics, at pitch 1
  float roughness;    ///< how much one firing differs from the next, 0..1
};

/// Engines by car (the garage's cars 0..3); other numbers take the nearest.
inline constexpr int kEngineCount = 4;
const EngineCharacter& engineCharacter(int car);

/// The clips of one car (its engine, the shared screech), synthesised on first use.
const CarSounds& carSounds(int car = 0);

/// The raw samples behind the clips (mono floats in -1..1 at kCarSoundRate), for inspection.
inline constexpr int kCarSoundRate = 44100;
std::vector<float> engineLoopSamples(int car = 0, bool onLoad = true);
std::vector<float> screechLoopSamples();

// buildCarAudio(TrackRefs&) (declared in content/tracks/TrackRefs.h) makes the object "CarAudio"
// with the CarAudioManager and its two looping sources (engine on the Motor group, screech on the
// Effect group), reading refs.playerRecord, and fills refs.carAudio. Once the scene runs, the
// engine source also becomes the sound manager's MotorBox, so the race end winds down the
// engine the player hears.

}  // namespace content
