#pragma once
// The touch steering wheel of the race screen. A finger dragged around the wheel's centre
// becomes a steering angle in anglePass (degrees, positive to the left, at most 180 in size);
// moves across the bottom or diagonally across the centre are ignored so the angle cannot wrap.
// The arrow keys and a controller's left stick turn the wheel too.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

namespace dg {
class Transform;
}

class SteeringWheelController : public dg::Component, public dg::PointerHandler {
 public:
  /// Marker put where the finger went down.
  dg::Ref<dg::Transform> initialTouchPoint;
  /// Follows the finger while its moves are valid; its local position gives the angle's sign.
  dg::Ref<dg::Transform> currentTouchPoint;
  /// Follows the finger on every drag; its local position gives the region.
  dg::Ref<dg::Transform> controllerTouchPoint;
  dg::Vec2 ilkpos{0.0f};
  bool isDragging = false;
  /// Per second: easing rate of the drawn wheel and of the return to zero.
  float smoothSpeed = 10.0f;
  float targetRotationZ = 0.0f;
  dg::Ref<dg::Transform> wheel;
  /// The drawn wheel; its z rotation shows the steering.
  dg::Ref<dg::Transform> visualWheel;
  /// The wheel's centre marker: angles are measured at its position.
  dg::Ref<dg::Transform> dogru;
  /// The steering output for the whole process, degrees.
  static inline float anglePass = 0.0f;
  int currentBolge = 0;
  int prevBolge = 0;

  void Update() override;
  void OnPointerDown(dg::PointerEventData& e) override;
  void OnDrag(dg::PointerEventData& e) override;
  void OnPointerUp(dg::PointerEventData& e) override;
  bool handles(dg::PointerEventKind k) const override {
    return k == dg::PointerEventKind::Down || k == dg::PointerEventKind::Up ||
           k == dg::PointerEventKind::Drag || k == dg::PointerEventKind::BeginDrag ||
           k == dg::PointerEventKind::EndDrag;
  }

  /// 1 lower left, 2 upper left, 3 upper right, 4 lower right, 0 on an axis.
  static int DetermineRegion(dg::Vec2 position);
  static bool IsValidTransition(int fromRegion, int toRegion);
  /// Angle at the centre between the touch-down point and the current point, signed by side;
  /// stored in anglePass.
  float aciHesapla();

  /// Keyboard and controller steering over dt seconds: -1 full right .. 1 full left (0 when
  /// untouched). The keys ramp: full lock after kKeyTurnPerSecond's share of a second, back to
  /// centre (or through it to the other side) at kKeyReturnPerSecond. The stick is direct.
  float keySteer(float dt);
  static constexpr float kKeyTurnPerSecond = 4.0f;
  static constexpr float kKeyReturnPerSecond = 8.0f;

  void OnDisable() override;
  /// The pointer that holds the wheel, -1 when none: the wheel belongs to the finger that took
  /// it, and other fingers (a second touch on the wheel, the pedals) change nothing here.
  int owner() const { return owner_; }

 private:
  int owner_ = -1;
  float keyRamp_ = 0.0f;  // the keys' share of full lock, -1..1
};
