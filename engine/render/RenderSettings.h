#pragma once
// Scene-wide look: ambient light, sky gradient, distance fog, draw distance and render scale.
// Scene builders set these; the renderer reads them every frame. Main thread only.
#include "engine/core/Math.h"

namespace dg {

struct RenderSettings {
  /// Light that reaches every surface, added to sun and lamps.
  static inline Color ambient{0.42f, 0.46f, 0.55f, 1.0f};
  static inline Color skyTop{0.23f, 0.50f, 0.92f, 1.0f};
  static inline Color skyHorizon{0.80f, 0.90f, 1.0f, 1.0f};
  /// Below the horizon the sky fades to this (seen only past the edge of the world).
  static inline Color skyGround{0.55f, 0.62f, 0.66f, 1.0f};
  static inline bool fog = true;
  static inline Color fogColor{0.80f, 0.90f, 1.0f, 1.0f};
  /// Fog distances in metres: no fog nearer than fogStart, full fog at fogEnd.
  static inline float fogStart = 60.0f;
  static inline float fogEnd = 260.0f;
  /// Renderers farther than this from the camera (metres, minus their size) are not drawn.
  static inline float drawDistance = 300.0f;
  /// 3D is drawn at this fraction of the screen size and scaled up (0.25..1); UI stays sharp.
  static inline float renderScale = 1.0f;
  /// Point light intensity unit: a lamp of intensity I lights a surface d metres away with
  /// I * pointLightScale / (1 + d^2), faded to 0 at its range. 1000 is a bright street lamp.
  static inline float pointLightScale = 0.01f;
  /// Point lights considered per draw (at most 8).
  static inline int maxPointLightsPerDraw = 8;
  /// The screen effect's dark vignette (the speed lines stay). Auto quality turns it off where a
  /// lower 3D scale saves nothing: it blends over a large part of the screen.
  static inline bool screenVignette = true;

  /// Every value above back to its start (the engine's start and shutdown).
  static void reset() {
    ambient = {0.42f, 0.46f, 0.55f, 1.0f};
    skyTop = {0.23f, 0.50f, 0.92f, 1.0f};
    skyHorizon = {0.80f, 0.90f, 1.0f, 1.0f};
    skyGround = {0.55f, 0.62f, 0.66f, 1.0f};
    fog = true;
    fogColor = {0.80f, 0.90f, 1.0f, 1.0f};
    fogStart = 60.0f;
    fogEnd = 260.0f;
    drawDistance = 300.0f;
    renderScale = 1.0f;
    pointLightScale = 0.01f;
    maxPointLightsPerDraw = 8;
    screenVignette = true;
  }
};

}  // namespace dg
