#pragma once
// A headless UI world: one scene with a canvas at a chosen screen size, and helpers to build
// boxes and to feed pointer samples frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "CheckFailure.h"
#include "FrameStepper.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/UiDrawList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace uitest {

/// Records every pointer event it gets as "name.Kind@pointerId".
class Recorder : public dg::Component, public dg::PointerHandler {
 public:
  Recorder(std::vector<std::string>* log, std::string name, uint8_t mask = dg::kAllPointerEvents)
      : log_(log), name_(std::move(name)), mask_(mask) {}
  void OnPointerDown(dg::PointerEventData& e) override { add("Down", e); }
  void OnPointerUp(dg::PointerEventData& e) override { add("Up", e); }
  void OnPointerClick(dg::PointerEventData& e) override { add("Click", e); }
  void OnBeginDrag(dg::PointerEventData& e) override { add("BeginDrag", e); }
  void OnDrag(dg::PointerEventData& e) override { add("Drag", e); }
  void OnEndDrag(dg::PointerEventData& e) override { add("EndDrag", e); }
  bool handles(dg::PointerEventKind k) const override { return (dg::pointerMask(k) & mask_) != 0; }
  dg::PointerEventData last;

 private:
  void add(const char* kind, dg::PointerEventData& e) {
    last = e;
    log_->push_back(name_ + "." + kind + "@" + std::to_string(e.pointerId));
  }
  std::vector<std::string>* log_;
  std::string name_;
  uint8_t mask_;
};

struct Ui : testing::Test {
  Ui() : Ui(1280, 720) {}
  Ui(int w, int h) {
    dg::Screen::width = w;
    dg::Screen::height = h;
    canvas = dg::Canvas::create(scene, "Canvas");
  }

  dg::Transform* root() { return &canvas->transform(); }

  /// A box with an Image, laid out by desc under parent (the canvas when null).
  dg::Image* box(const std::string& name, const dg::RectDesc& desc,
                 dg::Transform* parent = nullptr) {
    dg::RectTransform* rt = dg::RectTransform::create(scene, name, parent ? parent : root(), desc);
    return rt->gameObject().addComponent<dg::Image>();
  }

  struct Sample {
    int id;
    dg::PointerPhase phase;
    dg::Vec2 screen;  // top-left origin, as Input takes it
  };
  /// One engine frame of 1/60 s with these pointer samples as its input.
  void frame(std::initializer_list<Sample> samples = {}) {
    const std::vector<Sample> input(samples);
    dgtest::stepFrame(frameClock, scene, dgtest::kFrameTime, [&input] {
      for (const Sample& s : input) dg::Input::injectPointer(s.id, s.phase, s.screen);
    });
  }
  void tap(int id, dg::Vec2 p) {
    frame({{id, dg::PointerPhase::Down, p}});
    frame({{id, dg::PointerPhase::Up, p}});
  }
  dg::UiDrawList draw() {
    dg::UiDrawList list;
    dg::UiSystem::buildDrawList(list);
    return list;
  }

  std::vector<std::string> log;  // outlives the scene
  dgtest::EngineReset reset;     // first: it resets before the scene and after it is gone
  dg::Scene scene{0, "t"};
  dg::Canvas* canvas = nullptr;
  dg::FrameClock frameClock;
};

using Log = std::vector<std::string>;

}  // namespace uitest
