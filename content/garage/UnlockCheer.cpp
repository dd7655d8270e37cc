/*
 * Watches a set of lock objects and, when one is switched off under a visible parent, restarts a
 * single timer that fades the shared banner in, holds it and fades it out.
 */
#include "content/garage/UnlockCheer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/PanelGroup.h"

namespace content {

void UnlockCheer::Update() {
  // The locks as the menu's first frame left them (every Start has run by now).
  if (was_.empty()) {
    for (auto& l : locks) was_.push_back(l && l->activeSelf());
    return;
  }
  for (size_t i = 0; i < locks.size() && i < was_.size(); ++i) {
    const dg::GameObject* l = locks[i].get();
    const bool on = l && l->activeSelf();
    if (was_[i] && !on && l && l->transform().parent() &&
        l->transform().parent()->gameObject().activeInHierarchy())
      age_ = 0.0f;
    was_[i] = on;
  }
  if (age_ < 0.0f) return;
  age_ += dg::Time::deltaTime;
  // With 0.25 in, 1.6 hold and 0.5 out, age 2.1 gives 1 - 0.25 / 0.5 = 0.5; past 2.35 the value
  // turns negative, so the clamp to 0 hides the banner before the timer resets.
  const float a = age_ < kIn           ? age_ / kIn
                  : age_ < kIn + kHold ? 1.0f
                                       : 1.0f - (age_ - kIn - kHold) / kOut;
  show(std::clamp(a, 0.0f, 1.0f));
  if (age_ >= kIn + kHold + kOut) age_ = -1.0f;
}

void UnlockCheer::show(float alpha) {
  dg::PanelGroup* g = banner.get();
  if (!g) return;
  g->setAlpha(alpha);
  if (g->gameObject().activeSelf() != (alpha > 0.0f)) g->gameObject().setActive(alpha > 0.0f);
}

}  // namespace content
