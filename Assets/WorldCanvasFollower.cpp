/*
 * Holds this object at a fixed offset from the tracked one and places a screen label where it
 * projects. Update moves the object first, then LateUpdate projects the new position and shows,
 * hides or shifts the label. The list of placed boxes is shared by all instances: the first label
 * to reach it in a new frame empties it, and later ones stack above what is there.
 */
#include "Assets/WorldCanvasFollower.h"

#include "Assets/FPSDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {
bool overlaps(const dg::UiRect& a, const dg::UiRect& b) {
  // Strict comparisons: boxes that only touch do not overlap.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

void WorldCanvasFollower::Start() {
  cam = FPSDisplay::mainCam;
  // Points from this object to the tracked one, which is why Update subtracts it.
  if (const dg::Transform* t = track.get()) fark = t->position() - transform().position();
  started_ = true;
}

void WorldCanvasFollower::Update() {
  const dg::Transform* t = track.get();
  if (!t) return;
  transform().setPosition(t->position() - fark);
  // The aim point is the label-to-camera vector read as a world position, as the label always
  // turned; its tilt only matters to a world-space canvas.
  if (const dg::Transform* c = cam.get()) {
    const dg::Vec3 point = c->position() - transform().position();
    // A point at the object's own position would give no direction to look in.
    if (glm::length(point - transform().position()) > 1e-4f) transform().lookAt(point);
  }
}

void WorldCanvasFollower::LateUpdate() {
  dg::RectTransform* label = screenLabel.get();
  if (!label) return;
  const dg::Camera* camera = dg::Camera::main();
  bool visible = false;
  dg::Vec2 screen{0.0f};
  if (camera && track && dg::Screen::width > 0 && dg::Screen::height > 0) {
    const dg::Vec3 p = transform().position();
    const float aspect =
        static_cast<float>(dg::Screen::width) / static_cast<float>(dg::Screen::height);
    const dg::Vec4 clip =
        camera->projectionMatrix(aspect) * camera->viewMatrix() * dg::Vec4(p, 1.0f);
    const float distance = glm::length(p - camera->transform().position());
    // Under a perspective projection w is the depth in front of the camera, so this drops points
    // behind it and keeps the division below away from zero.
    if (clip.w > 0.1f && distance <= maxLabelDistance) {
      const dg::Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
      // The screen ends at 1; the margin up to 1.2 keeps a label whose point has just left the
      // edge.
      visible = ndc.x > -1.2f && ndc.x < 1.2f && ndc.y > -1.2f && ndc.y < 1.2f;
      // Maps -1..1 to pixels: on a 1920 wide screen, 0.5 becomes 0.75 * 1920 = 1440.
      screen = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(dg::Screen::width),
                (ndc.y * 0.5f + 0.5f) * static_cast<float>(dg::Screen::height)};
    }
  }
  if (label->gameObject().activeSelf() != visible) label->gameObject().setActive(visible);
  if (!visible) return;
  const dg::Canvas* canvas = label->gameObject().getComponentInParent<dg::Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : dg::Canvas::referenceScale();
  if (scale <= 0.0f) return;
  label->setAnchoredPosition(screen / scale);

  // Labels of cars side by side stack upwards instead of printing over each other.
  if (placedFrame_ != dg::Time::frameCount) {
    placedFrame_ = dg::Time::frameCount;
    placed_.clear();
  }
  dg::UiRect r = label->screenRect();
  // A shift can land the label on another box, so the list is scanned until a whole pass moves
  // nothing.
  for (bool moved = true; moved;) {
    moved = false;
    for (const dg::UiRect& o : placed_)
      if (overlaps(r, o)) {
        // r.y - screen.y is the box's offset from its anchor. With a placed box at 100, 30 high,
        // and r.y 90 for screen.y 95, the anchor goes to 132 + 5 = 137 and the box starts at 132.
        screen.y = o.y + o.height + 2.0f - (r.y - screen.y);
        label->setAnchoredPosition(screen / scale);
        r = label->screenRect();
        moved = true;
      }
  }
  for (const auto& c : keepClearOf)
    if (dg::RectTransform* control = c.get(); control &&
                                              control->gameObject().activeInHierarchy() &&
                                              overlaps(r, control->screenRect())) {
      // Returning before the push keeps a hidden label from taking up room in the stack.
      label->gameObject().setActive(false);
      return;
    }
  placed_.push_back(r);
}
