#include "engine/ads/AdOverlay.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Ui.h"

namespace dg {
namespace {

std::function<void()>& buttonSound() {
  static std::function<void()> play;
  return play;
}

Text* label(Scene& scene, Transform* parent, const char* name, const RectDesc& rect,
            const char* text, float size, const Color& color, bool wrap = true) {
  auto* rt = RectTransform::create(scene, name, parent, rect);
  auto* t = rt->gameObject().addComponent<Text>(text, size);
  t->setBold(true);
  t->setWrap(wrap);
  t->color = color;
  t->raycastTarget = false;
  return t;
}

}  // namespace

void AdOverlay::open(bool rewarded, std::function<void()> onClose) {
  close();
  Scene& scene = SceneManager::persistentScene();
  Canvas* canvas = Canvas::create(scene, "AdCanvas", 1000);
  root_ = &canvas->gameObject();
  Transform* top = &canvas->transform();

  // The backdrop takes every touch, so nothing under the ad reacts while it is up.
  auto* back = RectTransform::create(scene, "Backdrop", top, RectDesc::stretch());
  back->gameObject().addComponent<Image>(Color(0.06f, 0.07f, 0.12f, 0.96f));

  auto* card = RectTransform::create(scene, "Card", top,
                                     RectDesc::at({0.5f, 0.5f}, {0.0f, 20.0f}, {1280.0f, 720.0f}));
  auto* cardImage = card->gameObject().addComponent<Image>(Sprite::roundedRect(40),
                                                           Color(1.0f, 0.78f, 0.18f, 1.0f));
  cardImage->sliced = true;
  cardImage->raycastTarget = false;
  Transform* c = &card->transform();
  label(scene, c, "Sponsor", RectDesc::at({0.5f, 1.0f}, {0.0f, -60.0f}, {1200.0f, 120.0f}),
        "NITRO FIZZ", 110.0f, Color(0.55f, 0.08f, 0.10f, 1.0f));
  label(scene, c, "Slogan", RectDesc::at({0.5f, 0.5f}, {0.0f, 20.0f}, {1150.0f, 200.0f}),
        "The drink that drifts. Now in cherry!", 64.0f, Color(0.15f, 0.12f, 0.10f, 1.0f));
  countdown_ =
      label(scene, c, "Countdown", RectDesc::at({0.5f, 0.0f}, {0.0f, 60.0f}, {1150.0f, 110.0f}), "",
            56.0f, Color(0.15f, 0.12f, 0.10f, 1.0f));
  // The tag and the close button keep clear of notches and rounded corners.
  const float m = Canvas::safeMarginReference();
  label(scene, top, "AdTag", RectDesc::at({0.0f, 1.0f}, {m, -m}, {300.0f, 70.0f}),
        rewarded ? "Reward ad" : "Ad", 40.0f, Color(1.0f, 1.0f, 1.0f, 0.8f), false)
      ->setAlignment(TextAlign::MiddleLeft);

  // A phone-sized close button in the top right corner.
  auto* close = RectTransform::create(scene, "CloseButton", top,
                                      RectDesc::at({1.0f, 1.0f}, {-m, -m}, {150.0f, 150.0f}));
  close->gameObject().addComponent<Image>(Sprite::circle(128), Color(1.0f, 1.0f, 1.0f, 0.92f));
  auto* button = close->gameObject().addComponent<Button>();
  label(scene, &close->transform(), "X", RectDesc::stretch(), "X", 80.0f,
        Color(0.1f, 0.1f, 0.12f, 1.0f));
  // The click first: closing gives the game its sound back, and the click is heard as it does.
  button->addListener(
      [onClose = std::move(onClose)] {
        if (const auto& play = buttonSound()) play();
        if (onClose) onClose();
      },
      true);
  shown_ = -1;
}

void AdOverlay::setSecondsLeft(float seconds, bool rewarded) {
  Text* t = countdown_.get();
  if (!t) return;
  const int whole = seconds > 0.0f ? static_cast<int>(std::ceil(seconds)) : 0;
  if (whole == shown_) return;
  shown_ = whole;
  if (whole > 0)
    t->setText((rewarded ? "Reward in " : "Ad ends in ") + std::to_string(whole));
  else
    t->setText(rewarded ? "Reward earned! Tap X to go back" : "Tap X to go back");
}

void AdOverlay::close() {
  // Hidden at once, so the layout does not meet the canvas half torn down before it goes.
  if (GameObject* go = root_.get()) {
    go->setActive(false);
    GameObject::destroy(go);
  }
  root_ = {};
  countdown_ = {};
}

void AdOverlay::setButtonSound(std::function<void()> play) {
  buttonSound() = std::move(play);
}

bool AdOverlay::isOpen() const {
  return root_.get() != nullptr;
}

}  // namespace dg
