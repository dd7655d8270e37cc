/*
 * Smooths the unscaled frame time and shows it as a rate beside the refresh rate read in Start.
 * Update and the public readout share one formatter, so both give the same text. Separately, Awake
 * and switchCam keep the static mainCam pointing at the chosen camera's transform.
 */
#include "Assets/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace {
void formatReadout(char* out, size_t cap, float smoothed, int32_t maxFps) {
  long long fps = 0;
  // Nothing measured yet (or a clock that did not move): no rate to show rather than 1 / 0.
  if (smoothed > 0.0f && std::isfinite(smoothed)) {
    // A smoothed time of 0.0167 s gives 59.9, shown as 60; the cap keeps a tiny time from
    // overflowing the integer cast.
    const float f = std::ceil(1.0f / smoothed);
    fps = f > 1e6f ? 1000000 : static_cast<long long>(f);
  }
  std::snprintf(out, cap, "FPS: %lld / Max: %d", fps, static_cast<int>(maxFps));
}
}  // namespace

std::string FPSDisplay::readout(float smoothed, int32_t maxFps) {
  char buf[64];
  formatReadout(buf, sizeof buf, smoothed, maxFps);
  return buf;
}

void FPSDisplay::Awake() {
  mainCam = cam1 ? &cam1->transform() : nullptr;
}

void FPSDisplay::Start() {
  maxSupportedFPS = dg::Screen::refreshRate;
  if (maxSupportedFPS <= 0)
    dg::Log::info("display refresh rate unknown; the frame loop keeps its own target");
}

void FPSDisplay::Update() {
  float real = dg::Time::unscaledDeltaTime;
  // A NaN let into the running average would never leave it.
  if (!std::isfinite(real) || real < 0.0f) real = 0.0f;
  // Each frame closes a tenth of the gap. From 0, steady 0.02 s frames give 0.002 and then 0.0038,
  // so the rate reads high at first and settles.
  deltaTime += (real - deltaTime) * 0.1f;
  if (dg::Text* t = fpsText.get()) {
    // Formatted on the stack and set only when it changes: no heap use per frame.
    char buf[64];
    formatReadout(buf, sizeof buf, deltaTime, maxSupportedFPS);
    if (t->text() != buf) t->setText(buf);
  }
}

void FPSDisplay::switchCam() {
  dg::GameObject* a = cam1.get();
  dg::GameObject* b = cam2.get();
  // Checked before either camera is touched, so a missing one cannot leave the other switched off.
  if (!a || !b) {
    dg::Log::warning("camera switch needs both cameras; keeping the current one");
    return;
  }
  if (a->activeSelf()) {
    a->setActive(false);
    b->setActive(true);
    mainCam = &b->transform();
  } else {
    b->setActive(false);
    a->setActive(true);
    mainCam = &a->transform();
  }
}
