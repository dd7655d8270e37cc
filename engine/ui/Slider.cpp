#include "engine/ui/Slider.h"

#include <cmath>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace dg {

Slider::Slider(const SliderDesc& d)
    : min_(d.minValue), max_(d.maxValue), value_(d.value), whole_(d.wholeNumbers) {
  // Ranges are written in our own code, so a bad one is a bug in its builder.
  DG_ASSERT(std::isfinite(min_) && std::isfinite(max_), "Slider: the range must be finite");
  DG_ASSERT(min_ <= max_, "Slider: minValue must not exceed maxValue");
  value_ = std::isfinite(value_) ? clampValue(value_) : min_;
}

float Slider::clampValue(float v) const {
  v = v < min_ ? min_ : (v > max_ ? max_ : v);
  return whole_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
  // A value worked out in a frame: the test build stops at the first NaN, a player's build
  // keeps the slider where it was.
  DG_VALIDATE_ASSERT(!std::isnan(v), "Slider: value is not a number");
  if (std::isnan(v)) return;
  v = clampValue(v);
  const bool changed = v != value_;
  value_ = v;
  updateVisuals();
  if (changed && notify) onValueChanged(value_);
}

void Slider::setValue(float v) {
  set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
  set(v, false);
}

void Slider::setRange(float minValue, float maxValue) {
  DG_ASSERT(std::isfinite(minValue) && std::isfinite(maxValue), "Slider: the range must be finite");
  DG_ASSERT(minValue <= maxValue, "Slider: minValue must not exceed maxValue");
  min_ = minValue;
  max_ = maxValue;
  set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  whole_ = on;
  set(value_, true);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero, so it reports 0.
  return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::setNormalizedValue(float t) {
  if (std::isnan(t)) return;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  setValue(min_ + (max_ - min_) * t);
}

void Slider::setFillRect(RectTransform* r) {
  fill_ = r;
  updateVisuals();
}
void Slider::setHandleRect(RectTransform* r) {
  handle_ = r;
  updateVisuals();
}

void Slider::updateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* f = fill_.get())
    f->setAnchors({0.0f, f->anchorMin().y}, {t, f->anchorMax().y});
  if (RectTransform* h = handle_.get()) h->setAnchors({t, h->anchorMin().y}, {t, h->anchorMax().y});
}

void Slider::moveTo(const PointerEventData& e) {
  // The track the handle (or the fill) moves along; the slider's own rect without either.
  RectTransform* track = nullptr;
  // The handle's parent is preferred to the fill's. A parent without a RectTransform leaves track
  // null, so the next candidate is tried.
  for (RectTransform* r : {handle_.get(), fill_.get()}) {
    if (track || !r || !r->transform().parent()) continue;
    track = r->transform().parent()->gameObject().getComponent<RectTransform>();
  }
  if (!track) track = gameObject().getComponent<RectTransform>();
  if (!track) return;
  Vec2 local;
  if (!track->screenToLocal(e.position, local)) return;
  const UiRect r = track->rect();
  if (r.width <= 0.0f) return;
  // r.x is the left edge relative to the pivot: on a 200 wide track with a centred pivot it is
  // -100, so local.x 50 gives 150 / 200 = 0.75, or 7.5 in a range of 0..10.
  setNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!isInteractable()) return;
  press(+1);
  moveTo(e);
}

void Slider::OnPointerUp(PointerEventData&) {
  // Not gated on isInteractable(), so a control disabled during a press still gives up its count.
  press(-1);
}

void Slider::OnDrag(PointerEventData& e) {
  if (isInteractable()) moveTo(e);
}

}  // namespace dg
