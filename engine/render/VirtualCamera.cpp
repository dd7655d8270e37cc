#include "engine/render/VirtualCamera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<VirtualCamera>;

namespace {
uint64_t gEnableCounter = 0;

/// Fraction of the remaining gap closed in dt for a damping time (about 95% after `damping` s).
float dampFactor(float damping, float dt) {
  if (damping <= 0.0f || dt <= 0.0f) return 1.0f;
  return 1.0f - std::exp(-3.0f * dt / damping);
}

/// The target's heading: its forward flattened onto the horizontal plane, as a rotation about y.
Quat headingOf(const Transform& t) {
  Vec3 f = t.forward();
  f.y = 0.0f;
  if (glm::dot(f, f) < 1e-8f) {
    // Looking straight up or down: take the heading from its up axis instead.
    f = t.up();
    f.y = 0.0f;
    if (glm::dot(f, f) < 1e-8f) return Quat(1, 0, 0, 0);
  }
  const float yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
  return math::angleAxis(yaw, math::kUp);
}
}  // namespace

VirtualCamera::~VirtualCamera() {
  Reg::remove(this);
}

OrbitalFollow& VirtualCamera::addOrbitalFollow() {
  if (!orbital_) orbital_ = std::make_unique<OrbitalFollow>();
  return *orbital_;
}

void VirtualCamera::OnEnable() {
  enableOrder_ = ++gEnableCounter;
  snapNext_ = true;
  Reg::add(this);
}
void VirtualCamera::OnDisable() {
  Reg::remove(this);
}
const std::vector<VirtualCamera*>& VirtualCamera::all() {
  return Reg::items();
}

VirtualCamera* VirtualCamera::live() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : Reg::items()) {
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->enableOrder_ > best->enableOrder_))
      best = v;
  }
  return best;
}

void VirtualCamera::updateRig(float dt) {
  Transform& self = transform();
  Transform* target = follow.get();
  Vec3 wanted = self.position();
  if (target) {
    const Vec3 anchor = target->position();
    if (orbital_) {
      OrbitalFollow& o = *orbital_;
      if (!o.inputAxisName.empty())
        o.inputValue += Input::getAxis(o.inputAxisName.c_str()) * o.inputSpeed * dt;
      const Quat frame =
          headingOf(*target) * math::angleAxis(o.headingBias + o.inputValue, math::kUp);
      wanted = anchor + frame * o.followOffset;
      const float k = snapNext_ ? 1.0f : dampFactor(o.damping, dt);
      wanted = pose_.position + (wanted - pose_.position) * k;
    } else {
      wanted = anchor + (followOffsetWorld ? followOffset : target->rotation() * followOffset);
      const float k = snapNext_ ? 1.0f : dampFactor(damping, dt);
      wanted = pose_.position + (wanted - pose_.position) * k;
    }
  }
  Quat rot = self.rotation();
  if (Transform* aim = lookAt.get() ? lookAt.get() : target) {
    const Vec3 dir = aim->position() - wanted;
    if (glm::dot(dir, dir) > 1e-10f) rot = math::lookRotation(dir, math::kUp);
  }
  snapNext_ = false;
  pose_.position = wanted;
  pose_.rotation = rot;
  pose_.fieldOfView = fieldOfView;
  self.setPositionAndRotation(wanted, rot);
}

void CameraBrain::step(float dt) {
  VirtualCamera* liveNow = VirtualCamera::live();
  VirtualCamera* cur = current_.get();
  if (liveNow != cur) {
    const bool wasBlending = hasFrom_ && blendElapsed_ < blendTime;
    if (cur && liveNow && blendTime > 0.0f) {
      // Blend from where the camera is now (this also covers a switch during a blend).
      const Transform& t = transform();
      const Camera* cam = gameObject().getComponent<Camera>();
      from_ = {t.position(), t.rotation(), cam ? cam->fieldOfView : cur->pose().fieldOfView};
      hasFrom_ = true;
      blendElapsed_ = 0.0f;
    } else {
      hasFrom_ = false;
    }
    // Mid-blend the camera is between two rigs: blend on from the snapshot, not from either rig.
    previous_ = wasBlending ? nullptr : cur;
    current_ = liveNow;
    cur = liveNow;
  } else if (hasFrom_) {
    blendElapsed_ += dt;
    // The old rig keeps moving while it is still around, so the blend starts from a live pose.
    if (VirtualCamera* prev = previous_.get()) from_ = prev->pose();
  }
  if (!cur) return;
  CameraPose out = cur->pose();
  if (hasFrom_ && blendElapsed_ < blendTime) {
    const float t = math::smoothStep(0.0f, 1.0f, blendElapsed_ / blendTime);
    out.position = from_.position + (out.position - from_.position) * t;
    out.rotation = math::slerp(from_.rotation, out.rotation, t);
    out.fieldOfView = from_.fieldOfView + (out.fieldOfView - from_.fieldOfView) * t;
  } else {
    hasFrom_ = false;
    previous_.reset();
  }
  transform().setPositionAndRotation(out.position, out.rotation);
  if (Camera* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = out.fieldOfView;
}

}  // namespace dg
