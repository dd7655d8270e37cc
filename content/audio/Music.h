#pragma once
// The game's two music loops, generated at load: a calm one for the garage and a driving one
// for the races, both in A minor over the same chords, so going from one to the other never
// changes key.
#include <vector>

namespace content {

inline constexpr int kMusicRate = 22050;
/// Loudness each loop is made at, LUFS (the scenes set their own volumes on top).
inline constexpr double kMusicLoudness = -16.0;

/// 12 bars at 90 beats a minute: 32 s, seamless (mono floats at kMusicRate).
std::vector<float> garageMusic();
/// 16 bars at 120 beats a minute: 32 s, seamless.
std::vector<float> raceMusic();

}  // namespace content
