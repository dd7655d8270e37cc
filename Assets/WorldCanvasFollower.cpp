#include "Assets/WorldCanvasFollower.h"

#include "Assets/FPSDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void WorldCanvasFollower::Start() {
  cam = FPSDisplay::mainCam;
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
    if (clip.w > 0.1f && distance <= maxLabelDistance) {
      const dg::Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
      visible = ndc.x > -1.2f && ndc.x < 1.2f && ndc.y > -1.2f && ndc.y < 1.2f;
      screen = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(dg::Screen::width),
                (ndc.y * 0.5f + 0.5f) * static_cast<float>(dg::Screen::height)};
    }
  }
  if (label->gameObject().activeSelf() != visible) label->gameObject().setActive(visible);
  if (!visible) return;
  const dg::Canvas* canvas = label->gameObject().getComponentInParent<dg::Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : dg::Canvas::referenceScale();
  if (scale > 0.0f) label->setAnchoredPosition(screen / scale);
}
