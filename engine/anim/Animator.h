#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

/// A simple clip an Animator plays on one transform (itself or a descendant by path).
///  - Pose: blends the target's local position and rotation between a closed and an open pose.
///    The blend moves toward open while the bool parameter is true and toward closed while it
///    is false, covering the whole way in `seconds` / speed, where speed is the float parameter
///    speedParam (1 when speedParam is empty). The garage door: "IsOpen" + "DoorSpeed".
///  - Spin: turns the target about a local axis at degreesPerSecond x the float parameter
///    speedParam. Wheels: "Speed"; a sun: "SunSpeed".
struct AnimClip {
  enum class Kind { Pose, Spin };
  Kind kind = Kind::Pose;
  std::string target;  ///< path below the animator's object ("Door/Panel"); empty: itself

  // Pose
  std::string boolParam = "IsOpen";
  std::string speedParam;  ///< float parameter scaling the blend speed; empty: 1
  float seconds = 1.0f;    ///< closed to open at speed 1
  Vec3 closedPosition{0.0f};
  Vec3 openPosition{0.0f};
  Vec3 closedEuler{0.0f};  ///< degrees
  Vec3 openEuler{0.0f};
  bool startOpen = false;  ///< start at the open pose (and with the bool parameter set)
  AnimationCurve shape = AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);  ///< blend 0..1 -> weight

  // Spin
  Vec3 axis{1.0f, 0.0f, 0.0f};      ///< local axis
  float degreesPerSecond = 360.0f;  ///< at a parameter value of 1
};

/// Drives AnimClips from named float and bool parameters. Parameters are declared by the clips
/// (and by addFloat/addBool); setting an undeclared one, or one of the other type, is a failed
/// check. Advances in Update by Time::deltaTime, so it
/// stands still while the game is paused.
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::vector<AnimClip> clips);

  /// Adds a clip and declares its parameters. Its target is looked up on the next Update.
  void addClip(AnimClip clip);
  void addFloat(std::string_view name, float initial = 0.0f);
  void addBool(std::string_view name, bool initial = false);

  /// Not-a-number is a failed check in the test build and stored as 0 in a player's; infinity
  /// is kept: a pose clip then snaps to its end, a spin clip stands still (one warning).
  void setFloat(std::string_view name, float value);
  void setBool(std::string_view name, bool value);
  /// 0 / false for an undeclared parameter.
  float getFloat(std::string_view name) const;
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  /// Multiplies every clip's rate; 1 by default, 0 freezes.
  void setSpeed(float s) { speed_ = s; }
  float speed() const { return speed_; }

  /// Blend of a pose clip, 0 (closed) .. 1 (open); spin clips report their angle in degrees
  /// [0, 360).
  float clipState(int index) const;
  int clipCount() const { return static_cast<int>(clips_.size()); }

  /// Advances every clip by dt seconds of game time; Update calls it with Time::deltaTime.
  void advance(float dt);
  void Update() override;

 private:
  struct Param {
    std::string name;
    bool isBool = false;
    float f = 0.0f;
    bool b = false;
  };
  struct ClipState {
    AnimClip desc;
    Ref<Transform> target;
    bool resolved = false;
    bool missing = false;
    float blend = 0.0f;  // pose: 0..1
    float angle = 0.0f;  // spin: degrees
    Quat baseRotation{1, 0, 0, 0};
    bool applied = false;
    int boolIndex = -1;
    int speedIndex = -1;
  };
  Param* find(std::string_view name);
  const Param* find(std::string_view name) const;
  int indexOf(std::string_view name) const;
  void declare(std::string_view name, bool isBool);
  void resolve(ClipState& c);
  void warnOnce(const char* what, std::string_view name) const;

  std::vector<Param> params_;
  std::vector<ClipState> clips_;
  float speed_ = 1.0f;
  mutable bool warned_ = false;
};

}  // namespace dg
