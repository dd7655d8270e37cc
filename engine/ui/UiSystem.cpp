/*
 * Each layout pass walks the active root canvases and flattens them into one node list in draw
 * order. Drawing reads that list forward, hit testing backward, and every entry point that needs
 * it rebuilds it first. Pointer samples are turned, slot by slot, into press, move and release;
 * each finds the topmost graphic, climbs its parents for a handler, and sends the event there. The
 * list, the canvases and the pointer slots live in one shared State.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

namespace dg {
namespace {

// alpha and blocks already hold the combined effect of the groups above, so drawing and hit
// testing need not climb the tree for them.
struct Node {
  Graphic* graphic;
  RectTransform* rect;
  float alpha;
  bool blocks;
};

// One finger, or the mouse, from press to release. press and drag are chosen at the press and then
// kept, so a drag goes on reaching its object after the pointer has left it; only current follows
// the pointer.
struct PointerState {
  int id = -1;  // -1: free slot
  bool down = false;
  bool dragging = false;
  bool eligibleForClick = false;
  Vec2 position{0.0f};
  Vec2 pressPosition{0.0f};
  Ref<GameObject> press;    // got the down (or takes the click)
  Ref<GameObject> drag;     // takes the drags
  Ref<GameObject> current;  // hit under the pointer now
};

struct State {
  std::vector<Canvas*> canvases;  // registered, live
  std::vector<Canvas*> sorted;    // this pass, draw order
  std::vector<Node> nodes;        // this pass, draw order
  std::array<PointerState, 16> pointers;
  uint64_t canvasOrder = 0;
  bool warnedPointers = false;
  // Sized once: a first touch in the middle of a race must not grow them.
  State() {
    canvases.reserve(32);
    sorted.reserve(32);
    nodes.reserve(1024);
  }
};
State& st() {
  static State s;
  return s;
}

// Leaked on purpose: UI components of objects that outlive the statics still leave it.
std::unordered_map<const Component*, uint8_t>& kinds() {
  static auto* m = new std::unordered_map<const Component*, uint8_t>(1024);
  return *m;
}

// The climb starts at the parent, so a canvas does not count itself. A disabled canvas above still
// counts: one nested in it does not become a root of its own.
bool hasCanvasAbove(const Transform& t) {
  for (const Transform* p = t.parent(); p; p = p->parent())
    for (auto& c : p->gameObject().components())
      if (!c->destroyed() && (ui_detail::kindOf(c.get()) & ui_detail::kCanvas)) return true;
  return false;
}

// Depth first, parents before children, so children draw over their parent. alpha and blocks are
// passed by value: a group changes them for its own object and what lies below, not for its
// siblings.
void visit(Transform& t, float alpha, bool blocks) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy() || go.destroyed()) return;
  RectTransform* rt = nullptr;
  bool hasGraphic = false;
  for (auto& c : go.components()) {
    if (c->destroyed()) continue;
    // The kinds come from the classes' own constructors, so the static casts are exact.
    const uint8_t kind = ui_detail::kindOf(c.get());
    if (!kind) continue;
    if (!rt && (kind & ui_detail::kRect)) rt = static_cast<RectTransform*>(c.get());
    if (kind & ui_detail::kGroup) {
      auto* g = static_cast<PanelGroup*>(c.get());
      if (g->enabled()) {
        // A group at 0.5 inside another at 0.5 gives 0.25; with ignoreParentGroups it stays at
        // 0.5.
        alpha = g->ignoreParentGroups ? g->alpha() : alpha * g->alpha();
        blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
      }
    }
    hasGraphic = hasGraphic || (kind & ui_detail::kGraphic);
  }
  if (rt) rt->applyLayout();
  if (rt && hasGraphic) {
    // Needs a second loop, because a group may come after the graphic in the component list and
    // alpha is final only when all of them have been seen.
    for (auto& c : go.components()) {
      if (!(ui_detail::kindOf(c.get()) & ui_detail::kGraphic)) continue;
      auto* g = static_cast<Graphic*>(c.get());
      if (g->enabled() && !g->destroyed()) st().nodes.push_back({g, rt, alpha, blocks});
    }
  }
  for (size_t i = 0; i < t.children().size(); ++i) visit(*t.children()[i], alpha, blocks);
}

// Lays out every root canvas and lists its graphics in draw order (last = topmost).
void rebuild() {
  State& s = st();
  s.sorted.clear();
  // Nested canvases are left out because visit reaches them from their root; listing them here too
  // would add their graphics twice.
  for (Canvas* c : s.canvases)
    if (c->isActiveAndEnabled() && !hasCanvasAbove(c->transform())) s.sorted.push_back(c);
  // std::sort is not stable, so canvases with the same sortOrder are told apart by order() to keep
  // them from swapping between frames.
  std::sort(s.sorted.begin(), s.sorted.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->order() < b->order();
  });
  s.nodes.clear();
  for (Canvas* c : s.sorted) {
    c->applyScreen();
    visit(c->transform(), 1.0f, true);
  }
}

// Runs from the topmost node down. The graphic's own state is checked again because handlers may
// have disabled or destroyed it since the list was built. alpha is not looked at here, so a node
// that buildDrawList skips as faded out can still be hit.
GameObject* hitTest(Vec2 ui) {
  auto& nodes = st().nodes;
  for (size_t i = nodes.size(); i-- > 0;) {
    const Node& n = nodes[i];
    Graphic* g = n.graphic;
    if (!n.blocks || !g->raycastTarget || g->destroyed() || !g->isActiveAndEnabled()) continue;
    if (g->raycast(ui)) return &g->gameObject();
  }
  return nullptr;
}

bool takes(Component& c, PointerEventKind kind) {
  if (c.destroyed() || !c.isActiveAndEnabled()) return false;
  auto* h = dynamic_cast<PointerHandler*>(&c);
  return h && h->handles(kind);
}

// The first object from hit up the parents with a live handler for kind.
GameObject* handlerFor(GameObject* hit, PointerEventKind kind) {
  // Only the parents of the hit are tried, not what lies beneath it: a graphic without any handler
  // still shields the objects it covers. A null hit gives null.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    GameObject& go = t->gameObject();
    if (go.destroyed() || !go.activeInHierarchy()) continue;
    for (auto& c : go.components()) {
      if (takes(*c, kind)) {
        if (PanelGroup::effectiveInteractable(go)) return &go;
        break;  // a silenced handler: keep bubbling past it
      }
    }
  }
  return nullptr;
}

// The target may have been picked at the press, many frames ago, so its state is checked again
// here. Every component on the object that takes the kind gets the event, not just the first.
void send(GameObject* go, PointerEventKind kind, PointerEventData& e) {
  if (!go || go->destroyed() || !go->activeInHierarchy() || !PanelGroup::effectiveInteractable(*go))
    return;
  const Ref<GameObject> alive(go);
  // By index: a handler may add components to its object.
  for (size_t i = 0; i < go->components().size() && alive; ++i) {
    Component& c = *go->components()[i];
    if (!takes(c, kind)) continue;
    auto* h = dynamic_cast<PointerHandler*>(&c);
    switch (kind) {
      case PointerEventKind::Down:
        h->OnPointerDown(e);
        break;
      case PointerEventKind::Up:
        h->OnPointerUp(e);
        break;
      case PointerEventKind::Click:
        h->OnPointerClick(e);
        break;
      case PointerEventKind::BeginDrag:
        h->OnBeginDrag(e);
        break;
      case PointerEventKind::Drag:
        h->OnDrag(e);
        break;
      case PointerEventKind::EndDrag:
        h->OnEndDrag(e);
        break;
    }
  }
}

PointerEventData eventOf(const PointerState& p, Vec2 delta) {
  PointerEventData e;
  e.pointerId = p.id;
  e.position = p.position;
  e.pressPosition = p.pressPosition;
  e.delta = delta;
  e.pointerPress = p.press.get();
  e.pointerDrag = p.drag.get();
  e.pointerCurrentRaycast = p.current.get();
  e.dragging = p.dragging;
  return e;
}

PointerState* slotFor(int id, bool create) {
  State& s = st();
  for (PointerState& p : s.pointers)
    if (p.id == id) return &p;
  if (!create) return nullptr;
  // Runs only after the search by id has failed, so one pointer cannot hold two slots.
  for (PointerState& p : s.pointers) {
    if (p.id == -1) {
      p = PointerState{};
      p.id = id;
      return &p;
    }
  }
  // Outside input: a screen may report more fingers than the UI follows.
  if (!s.warnedPointers)
    Log::warning(
        "UI: more than %zu pointers at once; pointer %d and any others past them press "
        "nothing",
        s.pointers.size(), id);
  s.warnedPointers = true;
  return nullptr;
}

void pointerUp(PointerState& p, Vec2 ui) {
  const Vec2 delta = ui - p.position;
  p.position = ui;
  // Tested before any handler runs, while handlerFor below runs after Up was sent: an object that
  // its own Up handler deactivates gets no click.
  GameObject* hit = hitTest(ui);
  p.current = hit;
  PointerEventData e = eventOf(p, delta);
  GameObject* press = p.press.get();
  send(press, PointerEventKind::Up, e);
  // Click: released over the object that took the press.
  if (p.eligibleForClick && press && press == handlerFor(hit, PointerEventKind::Click))
    send(press, PointerEventKind::Click, e);
  // Dragging alone does not cancel the click. An object that takes both press and drag gets Up,
  // Click and EndDrag, in that order, when released over itself.
  if (p.dragging) send(p.drag.get(), PointerEventKind::EndDrag, e);
  // Clears the id as well, which frees the slot; a caller that wants to go on using it must set
  // the id again.
  p = PointerState{};
}

void pointerDown(PointerState& p, Vec2 ui) {
  GameObject* hit = hitTest(ui);
  p.down = true;
  p.dragging = false;
  p.eligibleForClick = true;
  p.position = p.pressPosition = ui;
  p.current = hit;
  // The three kinds are looked up separately and may end at different objects, such as a button
  // for the press and a panel around it for the drag. Without a Down handler the Click handler
  // becomes the press, or it could never match at release.
  GameObject* downTarget = handlerFor(hit, PointerEventKind::Down);
  p.press = downTarget ? downTarget : handlerFor(hit, PointerEventKind::Click);
  p.drag = handlerFor(hit, PointerEventKind::Drag);
  PointerEventData e = eventOf(p, Vec2(0.0f));
  send(downTarget, PointerEventKind::Down, e);
}

void pointerMove(PointerState& p, Vec2 ui) {
  const Vec2 delta = ui - p.position;
  p.position = ui;
  if (!p.down) return;  // a hovering mouse: nothing to route
  p.current = hitTest(ui);
  GameObject* drag = p.drag.get();
  if (!drag) return;
  if (!p.dragging) {
    const float threshold = UiSystem::dragThreshold * Canvas::referenceScale();
    // Measured from the press point, so slow small steps add up. delta remains the last step only:
    // pressed at x 100 and moved to 106, then 112, with a threshold of 10, the drag begins with a
    // delta of 6, not 12.
    if (glm::length(ui - p.pressPosition) < threshold) return;
    p.dragging = true;
    PointerEventData e = eventOf(p, delta);
    send(drag, PointerEventKind::BeginDrag, e);
    // A drag taken by another object (a panel under a button) cancels the press.
    if (p.press.get() != drag) {
      send(p.press.get(), PointerEventKind::Up, e);
      p.press.reset();
      p.eligibleForClick = false;
    }
  }
  // The move that starts a drag also sends its first Drag. The event is built anew because press
  // may have been cleared above.
  PointerEventData e = eventOf(p, delta);
  send(p.drag.get(), PointerEventKind::Drag, e);
}

}  // namespace

namespace ui_detail {
void registerCanvas(Canvas* c) {
  auto& v = st().canvases;
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
void unregisterCanvas(Canvas* c) {
  std::erase(st().canvases, c);
}
const std::vector<Canvas*>& canvases() {
  return st().canvases;
}
uint64_t nextCanvasOrder() {
  return ++st().canvasOrder;
}
void registerKind(const Component* c, uint8_t kind) {
  // A new entry starts at 0 and bits add up, so several constructors of one object can each enter
  // their kind. unregisterKind drops them all at once.
  kinds()[c] |= kind;
}
void unregisterKind(const Component* c) {
  kinds().erase(c);
}
uint8_t kindOf(const Component* c) {
  const auto& m = kinds();
  const auto it = m.find(c);
  return it == m.end() ? 0 : it->second;
}
}  // namespace ui_detail

Vec2 UiSystem::toUi(Vec2 screen) {
  // Screen y runs down and UI y runs up: at a height of 1080, screen y 100 becomes 980. toScreen
  // is the same flip back.
  return {screen.x, static_cast<float>(Screen::height) - screen.y};
}
Vec2 UiSystem::toScreen(Vec2 ui) {
  return {ui.x, static_cast<float>(Screen::height) - ui.y};
}

void UiSystem::processPointers() {
  // Only the events below hit-test the node list; a frame without any needs no layout pass
  // (the RectTransform getters refresh themselves, the draw list lays out on its own).
  const int n = Input::pointerEventCount();
  if (n > 0) rebuild();
  for (int i = 0; i < n; ++i) {
    const PointerSample& sample = Input::pointerEvent(i);
    const Vec2 ui = toUi(sample.position);
    switch (sample.phase) {
      case PointerPhase::Down: {
        PointerState* p = slotFor(sample.id, true);
        if (!p) break;
        if (p->down) {
          // Outside input: some drivers lose a pointer's up event.
          Log::info("UI: pointer %d went down twice; ending its first press", sample.id);
          const int id = p->id;
          pointerUp(*p, ui);
          // pointerUp has just freed the slot; without its id the later moves and the release
          // would not find this press.
          p->id = id;
        }
        pointerDown(*p, ui);
        break;
      }
      case PointerPhase::Move:
        // Only pointer 0, the mouse, may take a slot by moving. Moves of other ids count only
        // after a press that got one.
        if (PointerState* p = slotFor(sample.id, sample.id == 0)) pointerMove(*p, ui);
        break;
      case PointerPhase::Up:
        // A hovering mouse holds a slot without a press, so a stray release is ignored.
        if (PointerState* p = slotFor(sample.id, false); p && p->down) pointerUp(*p, ui);
        break;
    }
  }
  // The mouse keeps its slot for hovering; released fingers free theirs.
  for (PointerState& p : st().pointers)
    if (!p.down && p.id > 0) p = PointerState{};
}

int UiSystem::pressedPointerCount() {
  int n = 0;
  // Counts presses that hit no UI object too.
  for (const PointerState& p : st().pointers) n += p.down ? 1 : 0;
  return n;
}

void UiSystem::buildDrawList(UiDrawList& out) {
  rebuild();
  UiDrawContext ctx;
  ctx.screenHeight = static_cast<float>(Screen::height);
  for (const Node& n : st().nodes) {
    if (n.alpha <= 0.0f) continue;
    Transform& t = n.rect->transform();
    ctx.rect = n.rect;
    ctx.localRect = n.rect->lastRect();
    ctx.localToUi = t.localToWorld();
    const Vec3 s = t.lossyScale();
    // The larger axis sets the text resolution, without its sign: a mirrored scale of (1, -2)
    // gives 2.
    ctx.pixelScale = std::max(std::fabs(s.x), std::fabs(s.y));
    ctx.alpha = n.alpha;
    n.graphic->draw(out, ctx);
  }
}

// Refills the shared node list, so it must not be called from a Graphic's draw, where
// buildDrawList is still looping over it.
GameObject* UiSystem::raycast(Vec2 screen) {
  rebuild();
  return hitTest(toUi(screen));
}

// On false outScreen is left untouched. True does not mean the centre can be seen or touched, as
// nothing checks what covers it.
bool UiSystem::screenCenterOf(GameObject* object, Vec2& outScreen) {
  if (!object || object->destroyed() || !object->activeInHierarchy()) return false;
  RectTransform* rt = object->getComponent<RectTransform>();
  if (!rt) return false;
  outScreen = toScreen(rt->screenCenter());
  return true;
}

// Presses are dropped without sending Up or EndDrag. The registered canvases and the order counter
// stay, since live canvases do not register again.
void UiSystem::reset() {
  State& s = st();
  for (PointerState& p : s.pointers) p = PointerState{};
  s.nodes.clear();
  s.sorted.clear();
  s.warnedPointers = false;
}

void UiSystem::drawOverlayText(UiDrawList& out, const char* text, Vec2 topLeft, float pixelSize) {
  Font* font = text ? Font::get(false) : nullptr;
  // The size must be finite before lround, whose result for NaN or infinity is unspecified.
  if (!font || !std::isfinite(pixelSize)) return;
  FontAtlas& atlas = font->atlas(static_cast<int>(std::lround(pixelSize)));
  const std::string_view s(text);
  const uint32_t shadow = packRgba(0, 0, 0, 0.8f), white = packRgba(1, 1, 1, 1);
  // Shadows first, then the letters, so no shadow covers a neighbour's letter.
  for (int pass = 0; pass < 2; ++pass) {
    // y grows downwards here, unlike in Text, so the shadow falls one pixel right and down.
    const Vec2 off = pass == 0 ? Vec2(1.0f) : Vec2(0.0f);
    const uint32_t rgba = pass == 0 ? shadow : white;
    float x = std::round(topLeft.x), baseline = std::round(topLeft.y + atlas.ascent());
    for (size_t i = 0; i < s.size();) {
      const uint32_t c = decodeUtf8(s, i);
      if (c == '\n') {
        x = std::round(topLeft.x);
        baseline += std::round(atlas.lineHeight());
        continue;
      }
      const Glyph g = atlas.glyph(c);
      // Glyphs without a shape, such as a space, add no quad but still move x on.
      if (g.x1 > g.x0) {
        const float x0 = x + g.x0 + off.x, x1 = x + g.x1 + off.x;
        const float y0 = baseline + g.y0 + off.y, y1 = baseline + g.y1 + off.y;
        const UiVertex v[4] = {{x0, y0, g.u0, g.v0, rgba},
                               {x1, y0, g.u1, g.v0, rgba},
                               {x1, y1, g.u1, g.v1, rgba},
                               {x0, y1, g.u0, g.v1, rgba}};
        out.addQuad(atlas.texture(), true, v);
      }
      x += g.advance;
    }
  }
}

}  // namespace dg
