#pragma once
// Internal: the full-screen pass as geometry. Speed lines and the vignette change only the
// pixels outside the clear circle, so instead of running a shader over every pixel, the effect
// is a ring of wedges around the clear circle with its colour worked out per vertex; a software
// rasteriser then only blends the pixels the effect really touches.
#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"

namespace dg::detail {

struct ScreenEffectParams {
  float speed = 0.0f;   ///< "_Speed": its size 0..1 is the strength of the lines
  float circle = 6.0f;  ///< "_Circle": clear radius, 6 = beyond the screen corners, 2 a tunnel
  double time = 0.0;    ///< game seconds; the lines flicker 12 times a second
  int width = 0;        ///< target size in pixels
  int height = 0;
  Color color{1, 1, 1, 1};  ///< colour of the lines
  float alpha = 1.0f;
  /// false: the lines alone. The vignette is most of the pixels the effect blends.
  bool vignette = true;
};

/// Appends the effect's triangles (target pixels, plain colour) to out. Returns false, adding
/// nothing, when the effect would not change a single pixel (no lines, clear circle beyond the
/// corners, or alpha 0).
bool buildScreenEffect(const ScreenEffectParams& p, UiDrawList& out);

}  // namespace dg::detail
