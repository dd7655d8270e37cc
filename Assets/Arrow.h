#pragma once
// An arrow drawn by a line renderer: fades in over 1 s, then fades out as the car speeds up.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class LineRenderer;
}
class PlayerSO;

class Arrow : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  dg::Ref<dg::LineRenderer> lineRenderer;

  dg::Routine Updater();
  /// Writes "_Alpha" = 0.5 * clamp(x, 0, 1) on the line's material.
  void setAlpha(float x);

  void Start() override;
};
