#include "content/player/FirstRaceHints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Assets/GameManager.h"
#include "Assets/PlayOptions.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "content/player/PlayerAids.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::RectTransform;
using dg::Vec3;

// Hints stay up at least this long unless followed, so they never flicker.
constexpr float kHintMinSeconds = 1.5f;
// Seconds after the start signal before the first hint.
constexpr float kHintDelaySeconds = 1.5f;

RaceCarController* playerCar() {
  return RaceCarController::instance.get();
}

// Degrees the road turns over the next `metres` from a centre point.
float turnAhead(const TrackData& t, int from, float metres) {
  const int n = static_cast<int>(t.centre.size());
  if (n < 3) return 0.0f;
  const float step = std::max(0.5f, t.length() / static_cast<float>(n));
  const int k = std::max(1, static_cast<int>(metres / step));
  float total = 0.0f, most = 0.0f;
  for (int i = 0; i < k; ++i) {
    const Vec3 a = t.tangent(t.wrap(from + i)), b = t.tangent(t.wrap(from + i + 1));
    total += turnBetween(headingOf(a), headingOf(b));
    most = std::max(most, std::fabs(total));
  }
  return most * dg::math::kRad2Deg;
}
}  // namespace

const char* FirstRaceHints::text(Hint h) {
  switch (h) {
    case Gas:
      return "Hold GAS to drive";
    case Steer:
      return "Drag the wheel to steer";
    case Drift:
      return "Turn hard in a corner to DRIFT and raise the multiplier";
    case Gate:
      return "Drive through a GATE to bank points while its bar runs down";
    default:
      return "";
  }
}

void FirstRaceHints::Start() {
  active_ = !PlayOptions::get(PlayOptions::kHintsDone);
  if (RectTransform* b = banner.get()) bannerY_ = b->anchoredPosition().y;
  if (!keepClear)
    if (dg::GameObject* map = gameObject().scene().find("MiniMapBack", false))
      keepClear = map->getComponent<RectTransform>();
  if (!countdown) countdown = gameObject().scene().find("CountDownText", false);
  if (skipGas) done_[Gas] = true;
  if (dg::PanelGroup* g = group.get()) g->setAlpha(0.0f);
  if (!active_) setEnabled(false);
  // The longest hint sizes the label's text storage now, not in the race.
  if (dg::Text* t = label.get(); active_ && t) {
    const std::string shown = t->text();
    size_t longest = 0;
    for (int h = 0; h < Count; ++h) longest = std::max(longest, std::strlen(text(Hint(h))));
    t->setText(text(Gate));
    t->setText(shown);
    t->reserveGlyphs(longest);
  }
}

bool FirstRaceHints::relevant(Hint h) const {
  const RaceCarController* car = playerCar();
  if (!playerRacing(car)) return false;
  // Not over the countdown's "GO!", which fades out just after the cars are released.
  if (const GameManager* race = GameManager::instance.get())
    if (const dg::PanelGroup* countdown = race->CountDownCanvasGroup.get();
        countdown && countdown->alpha() > 0.02f)
      return false;
  if (h == Gas) return true;
  if (!done_[Gas]) return false;
  if (h == Steer) return true;
  if (track.centre.size() < 3) return h != Gate;
  const int here = track.nearest(car->transform().position());
  if (h == Drift) return car->Player->speed > 18.0f && turnAhead(track, here, 80.0f) > 20.0f;
  if (h == Gate) {
    const int n = static_cast<int>(track.centre.size());
    const float step = track.length() / static_cast<float>(n);
    for (int g : track.gates) {
      const int ahead = ((g - here) % n + n) % n;
      if (static_cast<float>(ahead) * step < 90.0f) return true;
    }
  }
  return false;
}

bool FirstRaceHints::isFollowed(Hint h) {
  const RaceCarController* car = playerCar();
  const float dt = dg::Time::deltaTime;
  switch (h) {
    case Gas:
      return car->gas != 0;
    case Steer:
      steerHeld_ = std::fabs(SteeringWheelController::anglePass) > 20.0f ? steerHeld_ + dt : 0.0f;
      return steerHeld_ >= 0.25f;
    case Drift:
      driftHeld_ = car->Player->isDrifting ? driftHeld_ + dt : 0.0f;
      return driftHeld_ >= 0.6f;
    case Gate: {
      const bool open = GameManager::pointTimer > 0.0f;
      const bool opened = open && !windowWasOpen_;
      windowWasOpen_ = open;
      return opened;
    }
    default:
      return true;
  }
}

void FirstRaceHints::show(Hint h) {
  if (h == showing_) return;
  showing_ = h;
  shownFor_ = 0.0f;
  if (h != Count) {
    if (dg::Text* t = label.get()) t->setText(text(h));
    placeBanner();
  }
  if (dg::PanelGroup* g = group.get()) {
    fade_.kill();
    fade_ = g->fade(h == Count ? 0.0f : 1.0f, 0.25f);
  }
}

void FirstRaceHints::placeBanner() {
  RectTransform* b = banner.get();
  RectTransform* avoid = keepClear.get();
  if (!b || !avoid) return;
  b->setAnchoredPosition({0.0f, bannerY_});
  const dg::UiRect r = b->screenRect(), m = avoid->screenRect();
  const bool overlaps =
      r.x < m.x + m.width && m.x < r.x + r.width && r.y < m.y + m.height && m.y < r.y + r.height;
  if (!overlaps || r.height <= 0.0f) return;
  // UI pixels per reference pixel from the banner's own size; UI space has y up.
  const float perRef = r.height / std::max(1.0f, b->sizeDelta().y);
  const float down = (r.y + r.height - (m.y - 16.0f * perRef)) / perRef;
  b->setAnchoredPosition({0.0f, bannerY_ - down});
}

void FirstRaceHints::finish() {
  // Stored when the race ends (with its other writes), not in the middle of it: a store write
  // costs the frame a disk sync.
  if (GameManager::RaceFinished)
    PlayOptions::set(PlayOptions::kHintsDone, true);
  else
    storeAtEnd_ = true;
  show(Count);
  active_ = false;
}

void FirstRaceHints::OnDestroy() {
  if (storeAtEnd_) PlayOptions::set(PlayOptions::kHintsDone, true);  // left mid-race
  storeAtEnd_ = false;
}

void FirstRaceHints::Update() {
  if (storeAtEnd_ && GameManager::RaceFinished) {
    PlayOptions::set(PlayOptions::kHintsDone, true);
    storeAtEnd_ = false;
  }
  if (!active_) return;
  RaceCarController* car = playerCar();
  if (GameManager::RaceFinished) {
    finish();
    return;
  }
  if (!playerRacing(car)) {
    sinceStart_ = 0.0f;
    return;
  }
  // The start signal's "GO!" has the middle of the screen to itself for a moment.
  sinceStart_ += dg::Time::deltaTime;
  if (sinceStart_ < kHintDelaySeconds) return;
  if (dg::GameObject* c = countdown.get();
      c && c->activeInHierarchy() && dg::PanelGroup::effectiveAlpha(*c) > 0.0f) {
    show(Count);
    return;
  }
  shownFor_ += dg::Time::deltaTime;
  bool all = true;
  for (int i = 0; i < Count; ++i) {
    const Hint h = static_cast<Hint>(i);
    if (!done_[h] && isFollowed(h)) done_[h] = true;
    all = all && done_[h];
  }
  if (all) {
    finish();
    return;
  }
  if (showing_ != Count && !done_[showing_] && shownFor_ < kHintMinSeconds) return;
  Hint next = Count;
  for (Hint h : {Gas, Gate, Drift, Steer})
    if (!done_[h] && relevant(h)) {
      next = h;
      break;
    }
  // A hint that is still up and still relevant stays until it is followed.
  if (showing_ != Count && !done_[showing_] && relevant(showing_) &&
      (next == Count || next == Steer || next == showing_))
    return;
  show(next);
}

}  // namespace content
