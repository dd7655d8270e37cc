/*
 * Sets a line material's opacity from one routine, first by elapsed time and then by polling the
 * car's speed.
 */
#include "Assets/Arrow.h"

#include "Assets/PlayerSO.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

void Arrow::setAlpha(float x) {
  dg::LineRenderer* line = lineRenderer.get();
  if (!line || !line->material) return;
  if (!(x == x)) x = 0.0f;  // not a number: hidden
  line->material->setFloat("_Alpha", 0.5f * dg::math::clamp01(x));
}

dg::Routine Arrow::Updater() {
  float elapsed = 0.0f;
  while (elapsed < 1.0f) {
    elapsed += dg::Time::deltaTime;
    setAlpha(elapsed);
    co_await dg::nextFrame();
  }
  for (;;) {
    // Speed 15 gives 0.5, written as _Alpha 0.25; from 30 upward the clamp in setAlpha keeps the
    // arrow hidden.
    setAlpha(1.0f - (Player ? Player->speed : 0.0f) / 30.0f);
    co_await dg::seconds(0.1f);
  }
}

void Arrow::Start() {
  startRoutine(Updater());
}
