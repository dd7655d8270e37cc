#pragma once
// Camera rigs: a virtual camera computes a pose (position, rotation, field of view) from the
// transforms it follows and looks at; the CameraBrain on the main camera takes the pose of the
// live rig (highest priority; ties: the most recently enabled) and blends on a switch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {

class Transform;

struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;
};

/// Orbital follow body: sits at followOffset in the target's heading frame (the target's forward
/// flattened onto the horizontal plane), turned by headingBias plus the input axis.
struct OrbitalFollow {
  /// Degrees about the target's up axis; 180 puts the camera in front of the target.
  float headingBias = 0.0f;
  /// Metres in the heading frame: x right, y up, z forward (behind is negative z).
  Vec3 followOffset{0.0f, 4.0f, -10.0f};
  /// Axis read with Input::getAxis that turns the rig; empty means no input.
  std::string inputAxisName;
  /// Degrees per second at full axis.
  float inputSpeed = 180.0f;
  /// Current input-driven angle in degrees (added to headingBias).
  float inputValue = 0.0f;
  /// Seconds to close most of the gap to the wanted position; 0 snaps.
  float damping = 0.0f;
};

class VirtualCamera : public Component {
 public:
  ~VirtualCamera() override;
  /// The live rig is the enabled one with the highest priority.
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  /// Lens vertical field of view in degrees.
  float fieldOfView = 60.0f;
  /// Plain body (used when there is no orbital body): offset in the target's frame, or in world
  /// axes when followOffsetWorld is set, with damping in seconds (0 snaps).
  Vec3 followOffset{0.0f, 3.0f, -8.0f};
  bool followOffsetWorld = false;
  float damping = 0.0f;

  /// The orbital body, or nullptr.
  OrbitalFollow* orbital() { return orbital_.get(); }
  OrbitalFollow& addOrbitalFollow();

  /// Advances the rig by dt seconds and writes the pose into this object's transform.
  void updateRig(float dt);
  const CameraPose& pose() const { return pose_; }
  /// Skips damping on the next update (after a teleport).
  void snap() { snapNext_ = true; }

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<VirtualCamera*>& all();
  /// The rig that should be live now, or nullptr.
  static VirtualCamera* live();

 private:
  std::unique_ptr<OrbitalFollow> orbital_;
  CameraPose pose_;
  bool snapNext_ = true;
  uint64_t enableOrder_ = 0;
};

/// Sits on the main camera: copies the live rig's pose into the camera's transform and field of
/// view, blending over blendTime (ease in-out) when the live rig changes.
class CameraBrain : public Component {
 public:
  /// Seconds of a blend between rigs; 0 cuts.
  float blendTime = 1.0f;
  /// Called by Renderer::updateCameraRigs after every rig has been updated.
  void step(float dt);
  VirtualCamera* liveRig() const { return current_.get(); }
  bool blending() const { return blendElapsed_ < blendTime && hasFrom_; }

 private:
  Ref<VirtualCamera> current_;
  Ref<VirtualCamera> previous_;
  CameraPose from_;
  bool hasFrom_ = false;
  float blendElapsed_ = 0.0f;
};

}  // namespace dg
