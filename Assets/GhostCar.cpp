/*
 * Replays a recorded race as a car that fades near the player. Awake loads the recording;
 * LateUpdate then reads the race clock, decides whether the ghost may be seen, and sets its pose
 * and alpha. A changed setting reaches a live ghost through a flag that the next LateUpdate reads.
 */
#include "Assets/GhostCar.h"

#include <algorithm>
#include <cmath>

#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/StoreKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

void GhostCar::Awake() {
  instance = this;
  // shown_ starts as true, so this call gets past the early return in show and really switches the
  // renderers off.
  show(false);
  hidden_ = !settingOn();
  Load(GhostFile::pathFor(track, car, day));
}

bool GhostCar::settingOn() {
  return dg::Prefs::get(StoreKeys::Ghosts) != 0;
}

void GhostCar::setSetting(bool on) {
  dg::Prefs::set(StoreKeys::Ghosts, on ? 1 : 0);
  if (GhostCar* ghost = instance.get()) ghost->hidden_ = !on;
}

void GhostCar::OnDestroy() {
  // Another ghost may have taken the slot in its own Awake, so only the current holder clears it.
  if (instance.get() == this) instance.reset();
}

bool GhostCar::Load(const std::string& path) {
  // Cleared before reading, so after a failed load loaded() is false and no earlier recording
  // plays on.
  ghost_.poses.clear();
  GhostReadResult r = GhostFile::read(path);
  if (r.error == GhostReadError::Missing) return false;  // nothing recorded yet: no news
  if (!r.ok()) {
    dg::Log::warning("ghost %s ignored: %s", path.c_str(), GhostFile::describe(r.error));
    return false;
  }
  if (r.data.track != track || r.data.car != car) {
    dg::Log::warning("ghost %s ignored: recorded on track %d with car %d", path.c_str(),
                     r.data.track, r.data.car);
    return false;
  }
  ghost_ = std::move(r.data);
  return true;
}

GhostPose GhostCar::poseAt(double t) const {
  const auto& p = ghost_.poses;
  if (p.empty()) return {};
  // With an interval of 0.5 s, t = 1.25 gives 2.5: pose 2, blended halfway towards pose 3.
  const double at = std::max(0.0, t) / static_cast<double>(ghost_.interval);
  const size_t last = p.size() - 1;
  const size_t i = std::min(static_cast<size_t>(at), last);
  if (i >= last) return p[last];
  const float f = static_cast<float>(at - static_cast<double>(i));
  GhostPose out;
  out.position = p[i].position + (p[i + 1].position - p[i].position) * f;
  out.rotation = glm::slerp(p[i].rotation, p[i + 1].rotation, f);
  return out;
}

void GhostCar::LateUpdate() {
  const RaceClock* clock = RaceClock::instance.get();
  // Seen only while both race: from the start signal to the end of the recording or the finish.
  const double t = clock ? clock->displaySeconds() : 0.0;
  // Poses sit at both ends of each interval, so 5 poses last 4 intervals.
  const double end = ghost_.poses.size() > 1
                         ? static_cast<double>(ghost_.poses.size() - 1) * ghost_.interval
                         : 0.0;
  const bool on = !hidden_ && loaded() && clock && clock->running() && t <= end;
  show(on);
  if (!on) return;
  replaySeconds_ = t;
  const GhostPose pose = poseAt(t);
  transform().setPositionAndRotation(pose.position, pose.rotation);

  // Close to the player the ghost thins out, so it never hides the car being driven.
  float a = alpha;
  if (RaceCarController* player = RaceCarController::instance.get()) {
    const float d = glm::length(player->transform().position() - pose.position);
    // With the default alphas this gives 0.15 up to a distance of 2, 0.325 at 5, and 0.5 from 8
    // on.
    a = nearAlpha + (alpha - nearAlpha) * std::clamp((d - 2.0f) / 6.0f, 0.0f, 1.0f);
  }
  // shownAlpha_ starts at -1, so the first visible frame passes this test; later changes of 0.005
  // or less are skipped.
  if (material && std::abs(a - shownAlpha_) > 0.005f) {
    shownAlpha_ = a;
    material->setFloat("_Alpha", a);
  }
}

void GhostCar::show(bool on) {
  if (on == shown_) return;
  shown_ = on;
  for (auto& r : renderers)
    if (dg::MeshRenderer* m = r.get()) m->setEnabled(on);
}
