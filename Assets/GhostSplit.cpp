/*
 * Turns each credited checkpoint into a time difference against the recorded poses and shows it in
 * a box that fades in and out. OnCheckpoint picks the checkpoint from the player's pace count,
 * lays a plane through the car and lets crossing search the poses forward from cursor_. That
 * cursor moves only forward, so checkpoints must be credited in driving order. Splits and the
 * no-ghost note both go through show, which starts the countdown that Update runs down.
 */
#include "Assets/GhostSplit.h"

#include <cmath>

#include "Assets/GhostCar.h"
#include "Assets/RaceCarController.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

void GhostSplit::Awake() {
  instance = this;
  if (dg::PanelGroup* box = Box.get()) box->setAlpha(0.0f);
}

void GhostSplit::OnDestroy() {
  // Clears the shared reference only if it still points here, so a newer instance stays
  // registered.
  if (instance.get() == this) instance.reset();
}

void GhostSplit::OnEnable() {
  // Switched on at the start signal: a first trial on this track is told there is nothing to
  // chase yet, and that its time becomes the ghost.
  const GhostCar* ghost = GhostCar::instance.get();
  if (!ghost || !ghost->loaded()) show(TimeTrial::splitLook(false, 0), kNoGhostSeconds);
}

void GhostSplit::Update() {
  // Zero or less means no countdown is running, so the fade-out starts once, on the frame that
  // reaches zero.
  if (shownFor_ <= 0.0f) return;
  shownFor_ -= dg::Time::deltaTime;
  if (shownFor_ <= 0.0f)
    if (dg::PanelGroup* box = Box.get()) box->fade(0.0f, 0.25f);
}

double GhostSplit::crossing(const GhostData& ghost, size_t& cursor, const dg::Vec3& point,
                            const dg::Vec3& normal, float reach) {
  const auto& p = ghost.poses;
  for (size_t i = cursor; i + 1 < p.size(); ++i) {
    const float a = glm::dot(p[i].position - point, normal);
    const float b = glm::dot(p[i + 1].position - point, normal);
    // Only a step from behind the plane to on or past it counts; driving back through it does not.
    if (!(a < 0.0f && b >= 0.0f)) continue;
    // a is negative and b is not, so the divisor is never zero: a = -1 and b = 3 give f = 0.25.
    const float f = a / (a - b);
    const dg::Vec3 at = p[i].position + (p[i + 1].position - p[i].position) * f;
    dg::Vec3 across = at - point;
    across.y = 0.0f;
    if (glm::length(across) > reach) continue;  // the plane meets another stretch of road
    cursor = i + 1;
    // Pose 50 with f = 0.25 at 0.04 s a sample gives 2.01 s.
    return (static_cast<double>(i) + static_cast<double>(f)) * ghost.interval;
  }
  return -1.0;
}

void GhostSplit::OnCheckpoint(double raceSeconds) {
  const GhostCar* ghost = GhostCar::instance.get();
  if (!ghost || !ghost->loaded()) {
    show(TimeTrial::splitLook(false, 0), kSplitSeconds);
    return;
  }
  const RaceCarController* player = RaceCarController::instance.get();
  if (!player || checkpoints.empty() || player->paces < 1) return;
  // paces counts from 1 across laps: with 4 checkpoints, pace 5 gives index 0 again.
  const size_t k = static_cast<size_t>(player->paces - 1) % checkpoints.size();
  const dg::Transform* cp = checkpoints[k].get();
  if (!cp) return;
  // The ghost records the body model (its yaw shows the drift): the same point is timed here.
  const dg::Transform* body = player->MainCar.get();
  const dg::Vec3 at = (body ? *body : player->transform()).position();
  dg::Vec3 along = cp->forward();
  along.y = 0.0f;
  // A forward that points straight up or down leaves nothing to normalize.
  if (glm::length(along) < 1e-4f) return;
  const double ghostSeconds = crossing(ghost->data(), cursor_, at, glm::normalize(along));
  if (ghostSeconds < 0.0) return;  // the ghost never got this far
  const int hundredths = static_cast<int>(std::lround((raceSeconds - ghostSeconds) * 100.0));
  lastHundredths_ = hundredths;
  ++splits_;
  show(TimeTrial::splitLook(true, hundredths), kSplitSeconds);
  dg::Events::emit("ghost_split", {{"paces", player->paces}, {"split", hundredths / 100.0}});
}

void GhostSplit::show(const TimeTrial::SplitLook& look, float seconds) {
  look_ = look;
  const bool note = look.against == TimeTrial::Against::NoGhost;
  if (dg::Text* t = CaptionText.get()) t->setText(note ? "" : "GHOST");
  if (dg::Text* t = SplitText.get()) {
    t->setFontSize(note ? noteSize : splitSize);
    t->setAlignment(note ? dg::TextAlign::MiddleCenter : dg::TextAlign::MiddleRight);
    t->setText(look.text);
    t->color = look.color;
  }
  if (dg::PanelGroup* box = Box.get()) box->fade(1.0f, 0.15f);
  shownFor_ = seconds;
}
