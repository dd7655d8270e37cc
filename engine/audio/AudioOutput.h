#pragma once
// Internal to engine/audio: the device under the voice pool. Two builds of it: a software mixer
// on SDL's audio device (desktop; it mixes only the voices that play, so it holds a few KB)
// and the browser's OpenAL, which plays through Web Audio. The pool in Audio.cpp decides which
// sound plays on which voice; this only makes the device follow. Main thread only.
#include <cstdint>

namespace dg {
class AudioClip;
}  // namespace dg

namespace dg::audio_output {

/// Opens the default output device with up to `voices` voices; returns how many it has (0:
/// no device, logged by the caller).
int open(int voices);
/// Opens no device: the voices are mixed only when render() asks, on the caller's thread
/// (tests and offline listening). Returns the voices it has, or 0 where the output cannot mix
/// itself (the browser's).
int openOffline(int voices);
/// Stops everything and closes the device; voices and uploads are forgotten.
void close();
/// True while a device (or the offline mixer) is open.
bool live();
/// Output frames a second.
int rate();
/// Offline only: mixes the next `frames` stereo frames into out (2 x frames floats). False
/// when the output is not offline.
bool render(float* out, int frames);
/// Seconds of sound mixed since the output opened; -1 when nothing is open or it cannot tell.
double secondsMixed();

/// Starts voice on clip from `frame` (clip frames); false when the clip cannot be played.
bool start(int voice, AudioClip& clip, bool loop, float gain, float pitch, double frame);
void set(int voice, float gain, float pitch, bool loop);
void setPaused(int voice, bool paused);
void seek(int voice, double frame);
void stop(int voice);
/// Readies clip for a first play without delay (uploads it where the device keeps copies).
void prepare(AudioClip& clip);
/// clip is going away: nothing may read its samples after this returns.
void forget(AudioClip& clip);

}  // namespace dg::audio_output
