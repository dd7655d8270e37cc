// The developer views: the debug draw gathers colliders, triggers and wheel rays only while it
// is on, and the overlay's text reaches the draw list.
#include <gtest/gtest.h>

#include <map>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/DebugViews.h"
#include "engine/runtime/FrameStep.h"

namespace {

// Holds one example of each thing the debug draw colours differently: a static box, a trigger, a
// box on a rigidbody and a wheel. With one of each, the line count of a colour points to a single
// object.
class Yard : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override {
    dg::GameObject* ground = scene.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<dg::BoxCollider>()->setSize({40, 1, 40});
    dg::GameObject* gate = scene.createObject("Gate");
    gate->transform().setPosition({0, 2, 10});
    auto* trigger = gate->addComponent<dg::BoxCollider>();
    trigger->setSize({8, 4, 1});
    trigger->setTrigger(true);
    dg::GameObject* car = scene.createObject("Car");
    car->transform().setPosition({0, 0.6f, 0});
    car->addComponent<dg::BoxCollider>()->setSize({1.8f, 0.5f, 4});
    car->addComponent<dg::Rigidbody>()->setMass(1000.0f);
    dg::GameObject* wheel = scene.createObject("Wheel", &car->transform());
    wheel->transform().setLocalPosition({0.9f, 0, 1.4f});
    wheel->addComponent<dg::WheelCollider>()->radius = 0.35f;
  }
};

struct DebugViews : testing::Test {
  dgtest::EngineReset reset;
  dg::FrameClock clock;
  void SetUp() override {
    dg::SceneManager::registerScene(0, "yard", [] { return std::make_unique<Yard>(); });
    dg::SceneManager::loadSceneNow(0);
    dg::installPhysicsDebugDraw();
    // The car starts above the ground. These frames let it come down on its wheel, because the
    // white ray is expected only for a wheel that touches something.
    for (int i = 0; i < 30; ++i) dg::runFrame(clock, dgtest::kFrameTime, {});
  }
  // Lines of this frame by colour.
  static std::map<uint32_t, size_t> linesByColour() {
    std::map<uint32_t, size_t> n;
    const auto& v = dg::DebugDraw::vertices();
    // Two vertices make a line and the first one's colour stands for both. Testing i + 1 keeps the
    // loop out of an empty list and ignores a last vertex without a partner.
    for (size_t i = 0; i + 1 < v.size(); i += 2) ++n[v[i].rgba];
    return n;
  }
};

TEST_F(DebugViews, OffGathersNothingAndOnDrawsCollidersTriggersAndWheelRays) {
  int calls = 0;
  const int source = dg::DebugDraw::addSource([&] { ++calls; });
  dg::DebugDraw::gather();
  // A line added directly, without a source, must be dropped as well while drawing is off.
  dg::DebugDraw::line({0, 0, 0}, {1, 0, 0}, 0xffffffffu);
  EXPECT_EQ(calls, 0) << "off: no source runs";
  EXPECT_TRUE(dg::DebugDraw::vertices().empty());

  dg::DebugDraw::setEnabled(true);
  dg::DebugDraw::gather();
  EXPECT_EQ(calls, 1);
  // at() throws for a colour that was not drawn, so an absent kind fails the test. A box has 12
  // edges, hence 12 lines for each of the three.
  const auto lines = linesByColour();
  const uint32_t scenery = dg::packRgba(0.3f, 0.6f, 1.0f, 1.0f);
  const uint32_t trigger = dg::packRgba(1.0f, 0.85f, 0.1f, 1.0f);
  const uint32_t body = dg::packRgba(0.2f, 1.0f, 0.3f, 1.0f);
  const uint32_t groundedRay = dg::packRgba(1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(lines.at(scenery), 12u) << "the ground's box";
  EXPECT_EQ(lines.at(trigger), 12u) << "the gate's box";
  EXPECT_EQ(lines.at(body), 12u) << "the car's box";
  EXPECT_EQ(lines.at(groundedRay), 2u) << "the wheel's ray to the ground and the normal there";
  // The source captures the local `calls` by reference, so it must not stay registered after this
  // test returns.
  dg::DebugDraw::removeSource(source);
}

TEST_F(DebugViews, OverlayTextReachesTheDrawList) {
  dg::UiDrawList list;
  dg::appendOverlayText(list, clock);
  EXPECT_GT(list.commands.size(), 1u) << "a card and the letters";
  // At four vertices to a quad this asks for more than 40 quads, far beyond what the card alone
  // would need.
  EXPECT_GT(list.vertices.size(), 4u * 40u);
}

}  // namespace
