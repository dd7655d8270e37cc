#pragma once
// Loudness of a stretch of sound, after ITU-R BS.1770: K-weighted (a high shelf near 1.7 kHz
// and a high-pass near 38 Hz, the ear's rough response), the channels' mean squares summed.
// Used by the tests to keep the scenes of the game at one loudness and by the listening tool.
#include <span>

namespace dg::loudness {

/// Below this a stretch counts as silent (the absolute gate), LUFS.
inline constexpr double kSilent = -70.0;

/// Integrated loudness of interleaved samples (channels 1 or 2) at rate Hz, in LUFS: 400 ms
/// blocks (75 % overlap) gated at -70 LUFS and then at 10 LU under the mean of what is left,
/// as BS.1770-4 does. A stretch shorter than one block is measured whole. Silence (or nothing
/// left after the gates) returns kSilent.
double integrated(std::span<const float> interleaved, int channels, int rate);

/// The same without gates: the K-weighted mean square of the whole stretch, in LUFS
/// (kSilent at most).
double ungated(std::span<const float> interleaved, int channels, int rate);

}  // namespace dg::loudness
