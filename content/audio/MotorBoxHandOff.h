#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class AudioSource;
}

namespace content {

/// The sound manager's MotorBox is the engine the race end winds down. The sound manager is
/// built after the car audio, so the engine source is handed to it once the scene runs.
class MotorBoxHandOff : public dg::Component {
 public:
  dg::Ref<dg::AudioSource> motor;
  void Start() override;
};

}  // namespace content
