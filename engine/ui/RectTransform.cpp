/*
 * Turns anchors, pivot, anchored position and size into a local rect and a Transform position, and
 * converts points between that rect and the screen. refresh() runs applyLayout() from the topmost
 * rect down, because each layout reads its parent's finished rect. The Transform can also be moved
 * directly: the layout compares it with the position it last wrote and takes a difference as the
 * new anchored position. Layout setters therefore refresh before they change a value, then lay out
 * this rect again; children follow at their own next layout.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRegistry.h"

namespace dg {
namespace {
bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
Vec2 xy(const Vec3& v) {
  return {v.x, v.y};
}

// Descriptions are written in our own code, so a bad one is a bug in its builder.
RectDesc checked(const RectDesc& d) {
  DG_ASSERT(finite(d.anchorMin) && finite(d.anchorMax) && finite(d.pivot) &&
                finite(d.anchoredPosition) && finite(d.sizeDelta) && finite(d.scale) &&
                std::isfinite(d.rotation),
            "RectDesc: every value must be finite");
  DG_ASSERT(d.anchorMin.x <= d.anchorMax.x && d.anchorMin.y <= d.anchorMax.y,
            "RectDesc: anchorMin must not exceed anchorMax");
  return d;
}
}  // namespace

RectTransform::~RectTransform() {
  ui_detail::unregisterKind(this);
}

// The Transform is left alone here; rotation, scale and position reach it in the first
// applyLayout().
RectTransform::RectTransform(const RectDesc& desc) {
  ui_detail::registerKind(this, ui_detail::kRect);
  initial_ = checked(desc);
  anchorMin_ = initial_.anchorMin;
  anchorMax_ = initial_.anchorMax;
  pivot_ = initial_.pivot;
  anchoredPosition_ = initial_.anchoredPosition;
  sizeDelta_ = initial_.sizeDelta;
}

RectTransform* RectTransform::create(Scene& scene, std::string name, Transform* parent,
                                     const RectDesc& desc) {
  GameObject* go = scene.createObject(std::move(name), parent);
  auto* rt = go->addComponent<RectTransform>(desc);
  rt->refresh();
  return rt;
}

UiRect RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  if (!p) return {};
  // Reads the stored rect without refreshing, so the parent must be laid out already. Without a
  // parent rect the result is empty, and the size then comes from sizeDelta alone.
  if (const auto* prt = p->gameObject().getComponent<RectTransform>()) return prt->rect_;
  return {};
}

Vec2 RectTransform::anchorReference(const UiRect& p) const {
  // The pivot picks the point between the anchors: with anchors 0 and 1, pivot 0.5 and a parent
  // spanning -960 to 960, a is 0.5 and the reference is 0.
  const Vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return p.min() + a * p.size();
}

void RectTransform::applyLayout() {
  Transform& t = transform();
  // Done once, so later turns and scalings of the Transform stand. Default values are skipped,
  // which keeps a rotation or scale set before the first layout.
  if (!initialApplied_) {
    if (initial_.rotation != 0.0f) setRotation(initial_.rotation);
    if (initial_.scale != Vec2(1.0f)) setScale(initial_.scale);
  }
  if (isCanvasRoot_) {
    rect_ = {-pivot_.x * canvasSize_.x, -pivot_.y * canvasSize_.y, canvasSize_.x, canvasSize_.y};
    initialApplied_ = true;
    dirty_ = false;
    return;
  }
  const UiRect p = parentRect();
  // Anchors 0 to 1 in a 1920 wide parent with sizeDelta -40 give a width of 1880.
  const Vec2 size = (anchorMax_ - anchorMin_) * p.size() + sizeDelta_;
  rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  const Vec2 ref = anchorReference(p);
  const Vec3 lp = t.localPosition();
  if (!initialApplied_) {
    // Someone placed the Transform before the first layout: keep where they put it.
    if (lp.x != 0.0f || lp.y != 0.0f) anchoredPosition_ = xy(lp) - ref;
    initialApplied_ = true;
  } else if (xy(lp) != writtenLocal_) {
    // The Transform was moved directly (a marker following a finger): that is the new position.
    anchoredPosition_ = xy(lp) - appliedReference_;
  }
  const Vec2 want = ref + anchoredPosition_;
  if (want != xy(lp)) t.setLocalPosition(Vec3(want, lp.z));
  writtenLocal_ = want;
  // Kept for the next layout: a direct move is measured from the reference the old position was
  // written against. If the parent has been resized since, the new reference would mix that shift
  // into the offset.
  appliedReference_ = ref;
  dirty_ = false;
}

void RectTransform::refresh() {
  // Parents first, from the topmost RectTransform of the chain down to this one.
  RectTransform* chain[64];
  int n = 0;
  for (RectTransform* r = this; r && n < 64;) {
    chain[n++] = r;
    const Transform* p = r->transform().parent();
    r = p ? p->gameObject().getComponent<RectTransform>() : nullptr;
  }
  // Comes before the loop so that the root's layout, and all those below it, work from the current
  // screen.
  if (Canvas* c = chain[n - 1]->gameObject().getComponent<Canvas>()) c->applyScreen();
  for (int i = n - 1; i >= 0; --i) chain[i]->applyLayout();
}

Vec2 RectTransform::anchoredPosition() {
  refresh();
  return anchoredPosition_;
}

void RectTransform::setAnchorMin(Vec2 v) {
  setAnchors(v, anchorMax_);
}
void RectTransform::setAnchorMax(Vec2 v) {
  setAnchors(anchorMin_, v);
}

void RectTransform::setAnchors(Vec2 mn, Vec2 mx) {
  DG_VALIDATE_ASSERT(finite(mn) && finite(mx), "RectTransform::setAnchors: not finite");
  if (!finite(mn) || !finite(mx)) return;
  // Takes in any direct move while the old anchors still hold. The anchored offset is then kept,
  // so the rect moves along with its new reference point.
  refresh();
  anchorMin_ = mn;
  anchorMax_ = mx;
  applyLayout();
}

void RectTransform::setPivot(Vec2 v) {
  if (!finite(v)) return;
  refresh();
  pivot_ = v;
  applyLayout();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
  DG_VALIDATE_ASSERT(finite(v), "RectTransform::setAnchoredPosition: not finite");
  if (!finite(v)) return;
  refresh();
  anchoredPosition_ = v;
  applyLayout();
}

void RectTransform::setSizeDelta(Vec2 v) {
  DG_VALIDATE_ASSERT(finite(v), "RectTransform::setSizeDelta: not finite");
  if (!finite(v)) return;
  refresh();
  sizeDelta_ = v;
  applyLayout();
}

// The anchors' span is subtracted: a width of 1000 with anchors 0 to 1 in a 1920 wide parent
// stores -920. The refresh makes the parent's size current first.
void RectTransform::setSize(Vec2 size) {
  refresh();
  setSizeDelta(size - (anchorMax_ - anchorMin_) * parentRect().size());
}

float RectTransform::rotation() const {
  return transform().localEulerAngles().z;
}

void RectTransform::setRotation(float degrees) {
  const Vec3 e = transform().localEulerAngles();
  transform().setLocalEulerAngles(Vec3(e.x, e.y, degrees));
}

Vec2 RectTransform::scale() const {
  return xy(transform().localScale());
}

void RectTransform::setScale(Vec2 s) {
  const Vec3 cur = transform().localScale();
  transform().setLocalScale(Vec3(s, cur.z));
}

UiRect RectTransform::rect() {
  refresh();
  return rect_;
}

Vec2 RectTransform::localToScreen(Vec2 local) {
  refresh();
  return xy(transform().transformPoint(Vec3(local, 0.0f)));
}

Vec2 RectTransform::screenCenter() {
  refresh();
  return xy(transform().transformPoint(Vec3(rect_.center(), 0.0f)));
}

UiRect RectTransform::screenRect() {
  refresh();
  const Mat4 m = transform().localToWorld();
  const Vec2 c[4] = {rect_.min(),
                     {rect_.x + rect_.width, rect_.y},
                     rect_.max(),
                     {rect_.x, rect_.y + rect_.height}};
  // Starts inverted so that the first corner replaces both bounds. A 100x100 rect turned by 45
  // degrees at scale 1 gives a box about 141 wide.
  Vec2 lo(1e30f), hi(-1e30f);
  for (const Vec2& p : c) {
    const Vec2 s = xy(m * Vec4(p, 0.0f, 1.0f));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) {
  refresh();
  const Mat4 m = transform().localToWorld();
  // Only the x/y part matters on a screen-space canvas.
  const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) return false;
  const Vec2 d = screen - Vec2(m[3][0], m[3][1]);
  // Inverse of the 2x2 part, applied after the translation is removed. With scale 2 and origin
  // (100, 50), screen point (140, 90) gives d = (40, 40), det = 4 and local (20, 20).
  local = {(m[1][1] * d.x - m[1][0] * d.y) / det, (-m[0][1] * d.x + m[0][0] * d.y) / det};
  return true;
}

bool RectTransform::containsScreenPoint(Vec2 screen) {
  Vec2 local;
  // screenToLocal() has refreshed rect_ by the time it is tested. Points on the edge count as
  // inside.
  return screenToLocal(screen, local) && rect_.contains(local);
}

}  // namespace dg
