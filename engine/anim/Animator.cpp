#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace dg {

Animator::Animator(std::vector<AnimClip> clips) {
  for (AnimClip& c : clips) addClip(std::move(c));
}

void Animator::addClip(AnimClip clip) {
  ClipState c;
  // Clips are written in our own code, so a spin without an axis is a bug in its builder.
  DG_ASSERT(clip.kind != AnimClip::Kind::Spin || glm::length(clip.axis) >= 1e-6f,
            "Animator: a spin clip needs an axis");
  if (clip.kind == AnimClip::Kind::Pose) {
    if (!clip.boolParam.empty()) {
      if (!hasParameter(clip.boolParam)) addBool(clip.boolParam, clip.startOpen);
      c.boolIndex = indexOf(clip.boolParam);
    }
    // A pose clip moves at its natural pace until told otherwise.
    if (!clip.speedParam.empty()) {
      if (!hasParameter(clip.speedParam)) addFloat(clip.speedParam, 1.0f);
      c.speedIndex = indexOf(clip.speedParam);
    }
    c.blend = clip.startOpen ? 1.0f : 0.0f;
  } else if (!clip.speedParam.empty()) {
    if (!hasParameter(clip.speedParam)) addFloat(clip.speedParam, 0.0f);
    c.speedIndex = indexOf(clip.speedParam);
  }
  if (c.boolIndex >= 0 && !params_[static_cast<size_t>(c.boolIndex)].isBool) c.boolIndex = -1;
  if (c.speedIndex >= 0 && params_[static_cast<size_t>(c.speedIndex)].isBool) c.speedIndex = -1;
  c.desc = std::move(clip);
  clips_.push_back(std::move(c));
}

void Animator::declare(std::string_view name, bool isBool) {
  if (const Param* p = find(name)) {
    DG_ASSERT(p->isBool == isBool, "Animator: a parameter declared again as the other type");
    return;
  }
  params_.push_back(Param{std::string(name), isBool, 0.0f, false});
}

void Animator::addFloat(std::string_view name, float initial) {
  declare(name, false);
  // Checked again because declare() leaves a parameter of the other type in place.
  if (Param* p = find(name); p && !p->isBool) p->f = std::isnan(initial) ? 0.0f : initial;
}

void Animator::addBool(std::string_view name, bool initial) {
  declare(name, true);
  if (Param* p = find(name); p && p->isBool) p->b = initial;
}

int Animator::indexOf(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

Animator::Param* Animator::find(std::string_view name) {
  const int i = indexOf(name);
  return i < 0 ? nullptr : &params_[static_cast<size_t>(i)];
}

const Animator::Param* Animator::find(std::string_view name) const {
  const int i = indexOf(name);
  return i < 0 ? nullptr : &params_[static_cast<size_t>(i)];
}

bool Animator::hasParameter(std::string_view name) const {
  return indexOf(name) >= 0;
}

void Animator::warnOnce(const char* what, std::string_view name) const {
  // One flag covers all names and causes, so a bad call repeated every frame logs a single line.
  if (warned_) return;
  warned_ = true;
  Log::warning("Animator: %s '%.*s' (further parameter warnings of this animator are dropped)",
               what, static_cast<int>(name.size()), name.data());
}

// Parameter names are written in our own code, so an undeclared one (a typo) or one of the
// other type is a bug in the caller.
void Animator::setFloat(std::string_view name, float value) {
  Param* p = find(name);
  DG_ASSERT(p && !p->isBool, "Animator::setFloat: no float parameter of that name");
  // Values are worked out each frame (speed ratios): the test build stops at the first NaN, a
  // player's build stores 0.
  DG_VALIDATE_ASSERT(!std::isnan(value), "Animator::setFloat: value is not a number");
  p->f = std::isnan(value) ? 0.0f : value;
}

void Animator::setBool(std::string_view name, bool value) {
  Param* p = find(name);
  DG_ASSERT(p && p->isBool, "Animator::setBool: no bool parameter of that name");
  p->b = value;
}

float Animator::getFloat(std::string_view name) const {
  const Param* p = find(name);
  return p && !p->isBool ? p->f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
  const Param* p = find(name);
  return p && p->isBool && p->b;
}

float Animator::clipState(int index) const {
  if (index < 0 || index >= clipCount()) return 0.0f;
  const ClipState& c = clips_[static_cast<size_t>(index)];
  return c.desc.kind == AnimClip::Kind::Pose ? c.blend : c.angle;
}

void Animator::resolve(ClipState& c) {
  Transform* t = c.desc.target.empty() ? &transform() : transform().find(c.desc.target.c_str());
  // The animator's rule: a clip whose target is not there (yet, or any more) waits for it,
  // said once until it is found.
  if (!t) {
    if (!c.missing)
      Log::warning("Animator on '%s': no child '%s' to animate; the clip waits for one",
                   gameObject().name().c_str(), c.desc.target.c_str());
    c.missing = true;
    return;
  }
  c.target = t;
  c.resolved = true;
  c.missing = false;
  c.applied = false;
  c.baseRotation = t->localRotation();
}

void Animator::Update() {
  advance(Time::deltaTime);
}

void Animator::advance(float dt) {
  // NaN and negative steps count as 0, which still resolves targets and writes a first pose.
  if (!(dt > 0.0f)) dt = 0.0f;
  for (ClipState& c : clips_) {
    if (!c.resolved || !c.target) {
      c.resolved = false;
      resolve(c);
      if (!c.resolved) continue;
    }
    Transform& t = *c.target.get();
    const AnimClip& d = c.desc;
    const float paramValue =
        c.speedIndex >= 0 ? params_[static_cast<size_t>(c.speedIndex)].f : 1.0f;
    if (d.kind == AnimClip::Kind::Pose) {
      const bool open = c.boolIndex >= 0 && params_[static_cast<size_t>(c.boolIndex)].b;
      const float goal = open ? 1.0f : 0.0f;
      const float rate = paramValue * speed_;
      const float before = c.blend;
      if (d.seconds <= 0.0f || std::isinf(rate)) {
        if (rate > 0.0f) c.blend = goal;  // no length, or infinite speed: arrive at once
      } else if (rate > 0.0f) {
        // At rate 1 and 0.5 seconds, a dt of 0.1 moves the blend by 0.2, so a full swing takes
        // five steps; a zero, negative or NaN rate holds it.
        c.blend = math::moveTowards(c.blend, goal, rate * dt / d.seconds);
      }
      if (c.applied && c.blend == before) continue;
      const float w = d.shape.evaluate(c.blend);
      t.setLocalPosition(glm::mix(d.closedPosition, d.openPosition, w));
      t.setLocalRotation(glm::slerp(math::euler(d.closedEuler), math::euler(d.openEuler), w));
      c.applied = true;
    } else {
      const float rate = d.degreesPerSecond * paramValue * speed_;
      // The animator's rule: an infinite speed holds a spin still (a pose snaps to its end).
      if (!std::isfinite(rate)) {
        warnOnce("spin rate is not finite; held still by", d.speedParam);
        continue;
      }
      const float before = c.angle;
      // fmod keeps the sign: 350 + 20 wraps to 10, while 10 - 20 gives -10 and then 350.
      c.angle = std::fmod(c.angle + rate * dt, 360.0f);
      if (c.angle < 0.0f) c.angle += 360.0f;
      // Adding 360 to a tiny negative angle can round to exactly 360.
      if (c.angle >= 360.0f) c.angle = 0.0f;
      if (c.applied && c.angle == before) continue;
      t.setLocalRotation(c.baseRotation * math::angleAxis(c.angle, glm::normalize(d.axis)));
      c.applied = true;
    }
  }
}

}  // namespace dg
