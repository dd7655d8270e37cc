/*
 * Keeps a group's alpha clamped and fadeable, and works out the combined group settings that apply
 * to an object. The three effective queries share one walk, forGroups, from the object up to the
 * root, and fold the groups it meets by multiplying or by logical and. Nothing is cached, so a
 * changed flag counts from the next query.
 */
#include "engine/ui/PanelGroup.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiRegistry.h"

namespace dg {

PanelGroup::PanelGroup() {
  ui_detail::registerKind(this, ui_detail::kGroup);
}

PanelGroup::PanelGroup(float alpha, bool interactable, bool blocksRaycasts)
    : interactable(interactable), blocksRaycasts(blocksRaycasts) {
  ui_detail::registerKind(this, ui_detail::kGroup);
  setAlpha(alpha);
}

PanelGroup::~PanelGroup() {
  // The fade's callbacks hold a raw this, so the tween has to end before the group goes away.
  fade_.kill();
  ui_detail::unregisterKind(this);
}

void PanelGroup::setAlpha(float a) {
  // Alphas come from tweens and game code each frame: the test build stops at the first NaN,
  // a player's build keeps the alpha it had.
  DG_VALIDATE_ASSERT(!std::isnan(a), "PanelGroup: alpha is not a number");
  if (std::isnan(a)) return;
  alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

TweenHandle PanelGroup::fade(float to, float seconds) {
  fade_.kill();
  fade_ = Tween::floatTo(
      this, [this] { return alpha_; }, [this](float a) { setAlpha(a); }, to, seconds);
  return fade_;
}

namespace {
template <class F>
void forGroups(const GameObject& object, F&& f) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // The flag is acted on after all components of the object are visited, so other groups beside
    // an ignoring one still count. A disabled group neither counts nor stops the walk.
    bool stop = false;
    for (auto& c : t->gameObject().components()) {
      auto* g = dynamic_cast<PanelGroup*>(c.get());
      if (!g || !g->enabled() || g->destroyed()) continue;
      f(*g);
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float PanelGroup::effectiveAlpha(const GameObject& object) {
  float a = 1.0f;
  forGroups(object, [&a](const PanelGroup& g) { a *= g.alpha(); });
  return a;
}

bool PanelGroup::effectiveInteractable(const GameObject& object) {
  bool on = true;
  forGroups(object, [&on](const PanelGroup& g) { on = on && g.interactable; });
  return on;
}

bool PanelGroup::effectiveBlocksRaycasts(const GameObject& object) {
  bool on = true;
  forGroups(object, [&on](const PanelGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace dg
