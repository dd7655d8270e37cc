/*
 * Turns the player's speed into a gauge reading on a repeating routine that Start launches. Each
 * refresh computes one speed ratio for both the bar and the needle, while the number comes
 * separately from the car body's velocity. Empty widget references are skipped one by one, so a
 * missing one doesn't stop the others.
 */
#include "Assets/GaugeController.h"

#include <cmath>

#include "Assets/PlayerSO.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

float GaugeController::ratio(float speed, float maxSpeed) {
  if (!(maxSpeed != 0.0f) || !std::isfinite(speed) || !std::isfinite(maxSpeed)) return 0.0f;
  return speed / maxSpeed;
}

float GaugeController::needleAngle(float a) {
  // The clamp keeps the needle on the dial: a ratio of 0.25 gives 45, and 1.2 gives -90 just as
  // 1.0 does.
  return 90.0f - 180.0f * dg::math::clamp01(a);
}

std::string GaugeController::speedText(double kmh) {
  if (!std::isfinite(kmh)) return "0";
  const double v = dg::math::roundHalfEven(kmh);
  if (v <= 0.0) return "0";  // digits only, never "-0"
  if (v >= 1e9) return "999999999";
  return std::to_string(static_cast<long long>(v));
}

void GaugeController::refresh() {
  if (!Player) return;
  const float a = ratio(Player->speed, Player->maxSpeed);
  if (dg::Image* fill = Color.get()) fill->setFillAmount(dg::math::clamp01(a));
  if (dg::Transform* needle = Ibre.get())
    needle->setRotation(dg::math::euler(0.0f, 0.0f, needleAngle(a)));
  if (dg::Text* label = Speed.get()) {
    const dg::Rigidbody* body = Player->CarRB.get();
    // The length is in metres per second, so 10 reads as 36 km/h; without a body the label shows
    // 0.
    const double speed = body ? static_cast<double>(glm::length(body->velocity())) : 0.0;
    label->setText(speedText(speed * 3.6));
  }
}

dg::Routine GaugeController::Gauge() {
  for (;;) {
    refresh();
    co_await dg::seconds(0.04f);
  }
}

void GaugeController::Start() {
  startRoutine(Gauge());
}
