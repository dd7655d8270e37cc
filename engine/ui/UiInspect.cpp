/*
 * Takes a snapshot of the UI as a flat list of widgets. inspectUi() picks the active canvases with
 * no canvas above them, sorts them, applies the screen to each and hands it to visit(), which
 * recurses through the children and adds a widget for each active object with a RectTransform. The
 * pointer flags are worked out from the components and groups themselves, not from the list that
 * UiSystem keeps for its hit tests. The object, text and image pointers in the result are borrowed
 * from the scene and do not keep anything alive.
 */
#include "engine/ui/UiInspect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"

namespace dg {
namespace {

bool stopsPointers(GameObject& go) {
  for (auto& c : go.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get());
        g && !g->destroyed() && g->isActiveAndEnabled() && g->raycastTarget)
      return PanelGroup::effectiveBlocksRaycasts(go);
  return false;
}

bool takesPointers(GameObject& go) {
  bool handler = false, target = false;
  for (auto& c : go.components()) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    // One Selectable that is not interactable rules out the whole object, even if another handler
    // on it is live.
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->isInteractable()) return false;
    if (dynamic_cast<PointerHandler*>(c.get())) handler = true;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) target = true;
  }
  return handler && target && PanelGroup::effectiveInteractable(go) &&
         PanelGroup::effectiveBlocksRaycasts(go);
}

UiRect bounds(RectTransform& rt, Vec2 lo, Vec2 hi) {
  // All four corners are mapped, since under rotation or a negative scale the local minimum need
  // not land at the screen minimum.
  const Vec2 c[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  Vec2 a(1e30f), b(-1e30f);
  for (const Vec2& p : c) {
    const Vec2 s = rt.localToScreen(p);
    a = glm::min(a, s);
    b = glm::max(b, s);
  }
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void visit(Transform& t, const std::string& parentPath, std::vector<UiWidget>& out) {
  GameObject& go = t.gameObject();
  if (go.destroyed() || !go.activeInHierarchy()) return;
  const std::string path = parentPath.empty() ? go.name() : parentPath + "/" + go.name();
  // An object without a RectTransform gets no widget, but its name still enters the path and its
  // children are visited.
  if (auto* rt = go.getComponent<RectTransform>()) {
    UiWidget w;
    w.object = &go;
    w.path = path;
    w.rect = rt->screenRect();
    w.visible = PanelGroup::effectiveAlpha(go) > 0.0f;
    w.interactive = w.visible && takesPointers(go);
    w.blocksPointers = w.visible && stopsPointers(go);
    w.image = go.getComponent<Image>();
    Text* text = go.getComponent<Text>();
    if (text && text->isActiveAndEnabled() && !text->text().empty()) {
      const Vec3 s = t.lossyScale();
      const auto& quads = text->layout(std::max(std::fabs(s.x), std::fabs(s.y)));
      // Text that lays out to no quads leaves w.text null, so the inverted start bounds below
      // never reach a widget.
      if (!quads.empty()) {
        Vec2 lo(1e30f), hi(-1e30f);
        for (const Text::Quad& q : quads) {
          lo = glm::min(lo, q.min);
          hi = glm::max(hi, q.max);
        }
        w.text = text;
        w.textExtent = bounds(*rt, lo, hi);
        w.textBrokeWord = text->brokeWord();
      }
    }
    out.push_back(std::move(w));
  }
  for (size_t i = 0; i < t.children().size(); ++i) visit(*t.children()[i], path, out);
}

bool hasCanvasAbove(const Transform& t) {
  for (const Transform* p = t.parent(); p; p = p->parent())
    if (p->gameObject().getComponent<Canvas>()) return true;
  return false;
}

}  // namespace

std::vector<UiWidget> inspectUi() {
  std::vector<Canvas*> roots;
  for (Canvas* c : ui_detail::canvases())
    if (c->isActiveAndEnabled() && !hasCanvasAbove(c->transform())) roots.push_back(c);
  std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    // std::sort is not stable, so order() settles equal sortOrder values.
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->order() < b->order();
  });
  std::vector<UiWidget> out;
  for (Canvas* c : roots) {
    c->applyScreen();
    visit(c->transform(), "", out);
  }
  return out;
}

}  // namespace dg
