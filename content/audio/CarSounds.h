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
  dg::AudioClip* Engine = nullptr;   ///< engine loop, one second; pitch 1 is a mid-range hum
  dg::AudioClip* Screech = nullptr;  ///< tyre screech loop, one second
};

/// The clips, synthesised on first use.
const CarSounds& carSounds();

/// The raw samples behind the clips (mono floats in -1..1 at kCarSoundRate), for inspection.
inline constexpr int kCarSoundRate = 44100;
std::vector<float> engineLoopSamples();
std::vector<float> screechLoopSamples();

// buildCarAudio(TrackRefs&) (declared in content/tracks/TrackRefs.h) makes the object "CarAudio"
// with the CarAudioManager and its two looping sources (engine on the Motor group, screech on the
// Effect group), reading refs.playerRecord, and fills refs.carAudio. Once the scene runs, the
// engine source also becomes the sound manager's MotorBox, so the race end winds down the
// engine the player hears.

}  // namespace content
