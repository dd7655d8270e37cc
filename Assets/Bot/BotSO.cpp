#include "Assets/Bot/BotSO.h"

#include <cmath>

float BotSO::speedRatio() const {
  // After the race-end stop maxSpeed is 0: the wheels and lights stand still rather than read
  // a division by zero.
  if (!(maxSpeed > 0.0f) || !std::isfinite(maxSpeed) || !std::isfinite(speed)) return 0.0f;
  return speed / maxSpeed;
}

float BotSO::speedRatio01() const {
  return dg::math::clamp01(speedRatio());
}
