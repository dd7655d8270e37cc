// Ray and sphere casts: masks, nearest hit, triggers, slopes, layer names.
#include <gmock/gmock.h>

#include <cmath>

#include "CheckFailure.h"
#include "PhysicsFixture.h"

using namespace dg;
using dgtest::PhysicsTest;

namespace {
// These are layer numbers, not masks. setLayer takes the number, while LayerMask::get takes the
// name registered for it.
constexpr int kRoad = 8;
constexpr int kWall = 9;
}  // namespace

TEST_F(PhysicsTest, RaycastHitsOnlyMaskedLayersAndTheNearest) {
  Physics::setLayerName(kRoad, "Road");
  Physics::setLayerName(kWall, "Wall");
  // The boxes stand in a row along +z, and a ray from the origin meets their near faces at 0.75
  // (Ignored), 1.5 (Gate), 4.5 (NearWall) and 9.5 (FarRoad). They are not created in that order,
  // so the nearest hit cannot come from creation order.
  GameObject* nearWall = box("NearWall", {0, 0, 5}, {4, 4, 1}, false);
  nearWall->setLayer(kWall);
  GameObject* farRoad = box("FarRoad", {0, 0, 10}, {4, 4, 1}, false);
  farRoad->setLayer(kRoad);
  GameObject* gate = box("Gate", {0, 0, 2}, {4, 4, 1}, false);
  gate->getComponent<BoxCollider>()->setTrigger(true);
  GameObject* ignored = box("Ignored", {0, 0, 1}, {4, 4, 0.5f}, false);
  ignored->setLayer(2);
  scene.activate();

  struct Row {
    LayerMask mask;
    float maxDistance;
    const char* expect;  // nullptr: no hit
    float distance;
  };
  // The masks pick which face counts. A reach of 9 falls short of the road at 9.5, and with every
  // layer allowed the thin box wins at 1 - 0.25 = 0.75.
  const Row rows[] = {
      {Physics::defaultRaycastLayers(), INFINITY, "NearWall",
       4.5f},  // nearest; trigger and Ignore Raycast skipped
      {LayerMask::get({"Road"}), INFINITY, "FarRoad", 9.5f},
      {LayerMask::get({"Road", "Wall"}), INFINITY, "NearWall", 4.5f},
      {LayerMask::get({"Road"}), 9.0f, nullptr, 0.0f},  // too short
      {LayerMask::none(), INFINITY, nullptr, 0.0f},
      {LayerMask::all(), INFINITY, "Ignored", 0.75f},
  };
  for (const Row& r : rows) {
    RaycastHit hit;
    // The direction has length 2, yet distances are expected in metres: 4.5 for the wall, not
    // 2.25.
    const bool got = Physics::raycast({0, 0, 0}, {0, 0, 2}, hit, r.maxDistance, r.mask);
    SCOPED_TRACE(r.expect ? r.expect : "miss");
    ASSERT_EQ(got, r.expect != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), r.expect);
    EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The ray starts at the origin and runs along z, so the z of the point equals the distance.
    EXPECT_NEAR(hit.point.z, r.distance, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
  EXPECT_EQ(Physics::nameToLayer("Road"), kRoad);
  // An unknown name gives -1, which is no layer, and LayerMask::get adds no bit for it.
  EXPECT_EQ(Physics::nameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::get({"Nope"}).value, 0u);
  Physics::setLayerName(kRoad, "");
  Physics::setLayerName(kWall, "");
}

TEST_F(PhysicsTest, RaycastFindsTheChildColliderOfABody) {
  GameObject* car = object("Car", {0, 0, 0});
  car->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* front = object("Front", {0, 0, 3}, &car->transform());
  front->addComponent<BoxCollider>();
  GameObject* back = object("Back", {0, 0, -3}, &car->transform());
  back->addComponent<BoxCollider>();
  scene.activate();
  RaycastHit hit;
  // Seen from z = -10 the back box is nearer, and seen from +10 the front one is. The hit names
  // the child's collider but the parent's body.
  ASSERT_TRUE(Physics::raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), back);
  EXPECT_EQ(hit.rigidbody, car->getComponent<Rigidbody>());
  ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, -1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), front);
}

TEST_F(PhysicsTest, SphereCastOntoASlopeStopsWhereTheSphereTouches) {
  // A 30 degree ramp: a big box turned about x.
  GameObject* ramp = box("Ramp", {0, 0, 0}, {20.0f, 1.0f, 20.0f}, false);
  ramp->transform().setRotation(math::euler(-30.0f, 0.0f, 0.0f));
  scene.activate();
  const Vec3 n = ramp->transform().up();
  const float r = 0.3f;
  const Vec3 origin{0.0f, 5.0f, 2.0f};
  // Centre at distance r + half thickness from the ramp's middle plane.
  const float d0 = glm::dot(n, origin);
  // The gap is measured along the normal and divided by the cosine of the slope, because the cast
  // goes straight down. With n = (0, 0.866, -0.5), d0 is 3.33, so the distance is (3.33 - 0.8) /
  // 0.866, about 2.92.
  const float expected = (d0 - 0.5f - r) / glm::dot(n, Vec3(0, 1, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::sphereCast(origin, r, {0, -1, 0}, hit, 20.0f));
  EXPECT_NEAR(hit.distance, expected, 0.02f);
  EXPECT_GT(glm::dot(hit.normal, n), 0.99f);
  EXPECT_NEAR(glm::dot(n, hit.point), 0.5f, 0.02f) << "the point lies on the ramp's surface";
  // The reach is 0.1 m too short, which is well outside the 0.02 tolerance above, so this must
  // miss.
  EXPECT_FALSE(Physics::sphereCast(origin, r, {0, -1, 0}, hit, expected - 0.1f));
  EXPECT_FALSE(Physics::sphereCast(origin, r, {0, 1, 0}, hit)) << "nothing above";
}

TEST_F(PhysicsTest, CastsWithBadArgumentsMissQuietly) {
  road();
  scene.activate();
  RaycastHit hit;
  // A zero direction or a negative reach is simply a miss. Values that are not finite fail a check
  // instead.
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, 0, 0}, hit));
  EXPECT_THAT(dgtest::failedCheck([&] {
                Physics::raycast({0, 5, 0}, {NAN, -1, 0}, hit);
              }),
              testing::HasSubstr("finite direction"));
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, hit, -1.0f));
  EXPECT_THAT(dgtest::failedCheck([&] {
                Physics::raycast({NAN, 5, 0}, {0, -1, 0}, hit);
              }),
              testing::HasSubstr("finite point"));
  EXPECT_TRUE(Physics::raycast({0, 5, 0}, {0, -7, 0}, hit)) << "directions need not be unit length";
  // The direction is 7 long, but the distance is still the 5 m down to the road.
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_TRUE(Physics::sphereCast({0, 5, 0}, 0.0f, {0, -1, 0}, hit)) << "radius 0 casts as a ray";
}

TEST_F(PhysicsTest, MeshWithBadIndicesKeepsItsGoodTriangles) {
  GameObject* g = object("Road", {0, 0, 0});
  auto* mc = g->addComponent<MeshCollider>();
  const std::vector<Vec3> v{{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
  // The eleven indices split into two good triangles, then 0, 9, 1, where 9 is past the four
  // vertices, then a leftover pair. Only the first two are kept.
  mc->setMesh(v, {0, 2, 1, 1, 2, 3, 0, 9, 1, 2, 3});  // one out of range, one partial
  EXPECT_EQ(mc->triangleCount(), 2);
  scene.activate();
  // The point (1, 1) lies in the second triangle, so that one must have made it into the collider
  // as well.
  EXPECT_TRUE(Physics::raycast({1, 3, 1}, {0, -1, 0}));

  auto* empty = object("Empty", {0, 0, 0})->addComponent<MeshCollider>();
  // An empty mesh on a running scene has to get through a step and report no triangles.
  empty->setMesh({}, {});
  steps(1);
  EXPECT_EQ(empty->triangleCount(), 0);
}

TEST_F(PhysicsTest, SphereCastOntoAMeshTouchesFacesEdgesAndCorners) {
  // A 10 x 10 square of two triangles, moved and turned so the cast works in the mesh's space.
  GameObject* g = object("Road", {3.0f, 1.0f, -2.0f});
  g->transform().setRotation(math::euler(-20.0f, 35.0f, 10.0f));
  g->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}},
                                           {0, 2, 1, 1, 2, 3});
  scene.activate();
  const Transform& t = g->transform();
  // Rows are written in the mesh's space and turned into world space here. The object has no
  // scale, so distances are the same in both.
  const auto world = [&](Vec3 local) { return t.position() + t.rotation() * local; };
  const float r = 0.3f;

  struct Row {
    const char* what;
    Vec3 origin, dir;  // mesh space
    float maxDistance;
    bool hits;
    float distance;
    Vec3 point, normal;  // mesh space
  };
  // These are the heights of the sphere's centre when it touches. At 0.2 m beyond the edge it is
  // sqrt(0.09 - 0.04) = 0.224. At 0.1 m beyond the corner on both axes it is sqrt(0.09 - 0.02) =
  // 0.265.
  const float edgeRise = std::sqrt(r * r - 0.2f * 0.2f), cornerRise = std::sqrt(r * r - 0.02f);
  // On the slanted cast the centre sinks 3.7 m at 45 degrees, so it travels 3.7 * sqrt(2) and
  // lands at x = 3.7. The misses are 0.4 m beside the edge with a radius of 0.3, a reach of 4.6
  // where 4.7 is needed, and a start already in touch, which reports no hit.
  const Row rows[] = {
      {"face", {1, 5, 2}, {0, -1, 0}, 20.0f, true, 5.0f - r, {1, 0, 2}, {0, 1, 0}},
      {"face from below", {1, -5, 2}, {0, 1, 0}, 20.0f, true, 5.0f - r, {1, 0, 2}, {0, -1, 0}},
      {"slanted onto the face",
       {0, 4, 0},
       glm::normalize(Vec3(1, -1, 0)),
       20.0f,
       true,
       (4.0f - r) * std::sqrt(2.0f),
       {3.7f, 0, 0},
       {0, 1, 0}},
      {"edge",
       {5.2f, 5, 0},
       {0, -1, 0},
       20.0f,
       true,
       5.0f - edgeRise,
       {5, 0, 0},
       Vec3(0.2f, edgeRise, 0) / r},
      {"corner",
       {5.1f, 5, 5.1f},
       {0, -1, 0},
       20.0f,
       true,
       5.0f - cornerRise,
       {5, 0, 5},
       Vec3(0.1f, cornerRise, 0.1f) / r},
      {"beside the square", {5.4f, 5, 0}, {0, -1, 0}, 20.0f, false, 0, {}, {}},
      {"too short", {1, 5, 2}, {0, -1, 0}, 4.6f, false, 0, {}, {}},
      {"starts touching", {1, 0.1f, 2}, {0, -1, 0}, 20.0f, false, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RaycastHit hit;
    const bool got =
        Physics::sphereCast(world(row.origin), r, t.rotation() * row.dir, hit, row.maxDistance);
    // A wrong result ends the test here, because after a miss there is no hit to compare.
    ASSERT_EQ(got, row.hits);
    if (!got) continue;
    EXPECT_EQ(&hit.collider->gameObject(), g);
    EXPECT_NEAR(hit.distance, row.distance, 2e-3f);
    EXPECT_LT(glm::length(hit.point - world(row.point)), 2e-3f);
    // The expected normals point toward the sphere, so the cast from below expects -y from the
    // same triangles.
    EXPECT_GT(glm::dot(hit.normal, t.rotation() * row.normal), 0.999f);
  }
}
