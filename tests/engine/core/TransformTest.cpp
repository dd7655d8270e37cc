// Points and directions between a child's local space and the world.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

// The scene is never activated: transforms work without any lifecycle hooks.
TEST(TransformSpaces, PointsAndDirectionsGoBothWays) {
  dg::Scene scene{0, "t"};
  dg::GameObject* parent = scene.createObject("Parent");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setRotation(dg::math::euler(0, 90, 0));  // +z turns to +x
  dg::Transform& t = scene.createObject("Child", &parent->transform())->transform();
  // The parent's turn carries (0, 0, 2) to (2, 0, 0), and its position adds 10, so the child
  // stands at (12, 0, 0).
  t.setLocalPosition({0, 0, 2});
  const struct {
    dg::Vec3 local, worldDirection;
  } rows[] = {
      {{0, 0, 1}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, -1}},
      {{0, 1, 0}, {0, 1, 0}},
  };
  for (const auto& r : rows) {
    const dg::Vec3 d = t.transformDirection(r.local);
    EXPECT_NEAR(glm::distance(d, r.worldDirection), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(t.inverseTransformDirection(d), r.local), 0.0f, 1e-5f);
    // Unlike a direction, a point takes in the position as well: local (0, 0, 1) has direction (1,
    // 0, 0) but lands on (13, 0, 0).
    const dg::Vec3 p = t.transformPoint(r.local);
    EXPECT_NEAR(glm::distance(t.inverseTransformPoint(p), r.local), 0.0f, 1e-4f);
  }
  EXPECT_NEAR(glm::distance(t.position(), dg::Vec3(12, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(t.inverseTransformPoint({12, 0, 0}), dg::Vec3(0)), 0.0f, 1e-4f);
}

}  // namespace
