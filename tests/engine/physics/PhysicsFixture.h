#pragma once
// A headless world for physics tests: one activated scene, stepped at the fixed 0.02 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace dgtest {

/// Counts the contact hooks a component receives and remembers the last ones.
struct ContactProbe : dg::Component {
  int triggers = 0;
  int collisions = 0;
  std::string lastTriggerTag;
  std::string lastCollisionTag;
  dg::Transform* lastTransform = nullptr;
  dg::Vec3 lastRelativeVelocity{0.0f};
  size_t lastContactCount = 0;
  dg::Vec3 lastNormal{0.0f};
  void OnTriggerEnter(dg::Collider& other) override {
    ++triggers;
    lastTriggerTag = other.tag();
  }
  void OnCollisionEnter(dg::Collision& c) override {
    ++collisions;
    lastCollisionTag = c.tag();
    lastTransform = c.transform;
    lastRelativeVelocity = c.relativeVelocity;
    lastContactCount = c.contacts.size();
    if (!c.contacts.empty()) lastNormal = c.contacts.front().normal;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;
  EngineReset reset;
  dg::Scene scene{2, "physics-test"};
  dg::FrameClock frameClock;

  ~PhysicsTest() override { scene.unload(); }

  /// One engine frame of exactly one fixed step.
  void fixedStep() { stepFrame(frameClock, scene, kDt); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) fixedStep();
  }

  dg::GameObject* object(const char* name, dg::Vec3 pos, dg::Transform* parent = nullptr) {
    dg::GameObject* g = scene.createObject(name, parent);
    g->transform().setPosition(pos);
    return g;
  }
  /// A box object, optionally with a body.
  dg::GameObject* box(const char* name, dg::Vec3 pos, dg::Vec3 size, bool withBody,
                      bool kinematic = false) {
    dg::GameObject* g = object(name, pos);
    g->addComponent<dg::BoxCollider>()->setSize(size);
    if (withBody) g->addComponent<dg::Rigidbody>()->setKinematic(kinematic);
    return g;
  }
  /// Flat square mesh of 2 * n * n triangles, `half` metres from the centre each way, at height y.
  dg::MeshCollider* road(float half = 50.0f, int n = 10, float y = 0.0f,
                         const char* name = "Road") {
    std::vector<dg::Vec3> v;
    std::vector<uint32_t> idx;
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x)
        v.push_back({-half + 2 * half * x / n, 0.0f, -half + 2 * half * z / n});
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        const uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1,
                       c = a + static_cast<uint32_t>(n + 1), d = c + 1;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    dg::GameObject* g = object(name, {0.0f, y, 0.0f});
    auto* mc = g->addComponent<dg::MeshCollider>();
    mc->setMesh(v, idx);
    return mc;
  }
};

}  // namespace dgtest
