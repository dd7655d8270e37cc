#pragma once
// A horizontal slider, left (minValue) to right (maxValue). A press or a drag moves the value
// to the pointer. The fill rect's anchors are set to span 0..value and the handle's to sit at
// the value, so lay them out with zero-width margins inside their parents.
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace dg {

class RectTransform;

struct SliderDesc {
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
};

class Slider : public Selectable {
 public:
  explicit Slider(const SliderDesc& desc = {});

  /// Fires with the new value whenever it changes: by drag or by setValue from code.
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamped to the range (rounded with wholeNumbers); notifies only when the value changes.
  /// NaN is a failed check in the test build and ignored in a player's.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Re-clamps the value (and notifies if that changes it). Finite, min <= max (a failed check
  /// otherwise).
  void setRange(float minValue, float maxValue);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool on);
  /// value mapped to 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void setFillRect(RectTransform* r);
  void setHandleRect(RectTransform* r);
  RectTransform* fillRect() const { return fill_.get(); }

  void Awake() override { updateVisuals(); }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  bool handles(PointerEventKind k) const override { return k != PointerEventKind::Click; }

 private:
  void set(float v, bool notify);
  float clampValue(float v) const;
  void updateVisuals();
  void moveTo(const PointerEventData& e);
  float min_, max_, value_;
  bool whole_;
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
};

}  // namespace dg
