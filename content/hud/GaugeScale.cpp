#include "content/hud/GaugeScale.h"

#include <cmath>
#include <cstdio>

#include "Assets/GaugeController.h"
#include "Assets/PlayerSO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

const dg::Color kWhite{1, 1, 1, 0.85f};
const dg::Color kRed{1.0f, 90.0f / 255.0f, 60.0f / 255.0f, 1};

// Where a point at this angle and radius lies from the pivot: angle 90 is left, 0 up.
dg::Vec2 along(float degrees, float radius) {
  const float r = degrees * 3.14159265f / 180.0f;
  return {-std::sin(r) * radius, std::cos(r) * radius};
}

}  // namespace

int GaugeScale::stepFor(float topKmh) {
  static constexpr int kSteps[] = {10, 20, 25, 40, 50, 60, 80, 100, 120, 150, 200, 250, 500};
  for (int s : kSteps)
    if (topKmh / static_cast<float>(s) < 5.0f) return s;
  return kSteps[std::size(kSteps) - 1];
}

float GaugeScale::angleAt(float share) {
  return GaugeController::needleAngle(share);
}

void GaugeScale::Start() {
  // The car's driving component sets the record's top speed when it is created.
  const float top = Player ? Player->maxSpeed * 3.6f : 0.0f;
  layOut(top);
}

void GaugeScale::layOut(float topKmh) {
  for (auto& t : ticks)
    if (dg::Image* i = t.get()) i->gameObject().setActive(false);
  for (auto& f : figures)
    if (dg::Text* t = f.get()) t->gameObject().setActive(false);
  if (!std::isfinite(topKmh) || topKmh < 1.0f) return;
  const int step = stepFor(topKmh);
  size_t tick = 0, figure = 0;
  auto placeTick = [&](float share, bool major) {
    if (tick >= ticks.size()) return;
    dg::Image* img = ticks[tick++].get();
    if (!img) return;
    const float length = major ? 18.0f : 11.0f;
    dg::RectTransform* rt = img->rectTransform();
    rt->setSizeDelta({major ? 7.0f : 4.0f, length});
    // Pivoted below itself, so that turning it about the needle's pivot keeps its outer end on
    // the ring.
    rt->setPivot({0.5f, -(tickRadius - length) / length});
    rt->setAnchoredPosition({0, 0});
    rt->setRotation(angleAt(share));
    img->color = share >= kRedZone ? kRed : kWhite;
    img->gameObject().setActive(true);
  };
  // Half steps between the figures; the sweep's end gets its own tick.
  const float half = static_cast<float>(step) * 0.5f;
  for (int k = 0; static_cast<float>(k) * half <= topKmh + 0.01f; ++k) {
    const float v = static_cast<float>(k) * half;
    const bool major = k % 2 == 0;
    placeTick(v / topKmh, major);
    if (major && figure < figures.size())
      if (dg::Text* t = figures[figure++].get()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
        t->setText(buf);
        t->color = v / topKmh >= kRedZone ? kRed : dg::Color{1, 1, 1, 0.9f};
        t->rectTransform()->setAnchoredPosition(along(angleAt(v / topKmh), figureRadius));
        t->gameObject().setActive(true);
      }
  }
  if (std::fmod(topKmh, half) > half * 0.25f) placeTick(1.0f, true);
}

}  // namespace content
