#pragma once
// A bare live scene stepped frame by frame at 1/60 s, with everything reset around each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace hudtest {

struct HudFixture : ::testing::Test {
  gametest::StateReset reset;
  dg::Scene scene{2, "hud"};

  dg::GameObject* make(const char* name, dg::Vec3 at = dg::Vec3(0.0f),
                       dg::Transform* parent = nullptr) {
    dg::GameObject* go = scene.createObject(name, parent);
    go->transform().setPosition(at);
    return go;
  }
  void start() { scene.activate(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) dgtest::stepFrame(scene);
  }
  void stepSeconds(double s) { dgtest::stepSeconds(scene, s); }
};

/// Collects warnings and errors while it lives.
struct LogCapture {
  std::vector<std::string> lines;
  int id;
  LogCapture() {
    id = dg::Log::addSink([this](dg::LogLevel level, const char* text) {
      if (level != dg::LogLevel::Info) lines.emplace_back(text);
    });
  }
  ~LogCapture() { dg::Log::removeSink(id); }
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

}  // namespace hudtest
