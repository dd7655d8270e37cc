#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "CheckFailure.h"
#include "engine/render/MeshBuilder.h"

using namespace dg;

namespace {

// Every triangle of a closed convex mesh centred on the origin faces outward, and its stored
// normal agrees with its winding (the renderer culls by winding, lights by normal).
void expectOutwardFaces(const Mesh& m, const char* what) {
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  ASSERT_FALSE(m.indices.empty()) << what;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
               c = m.positions[m.indices[t + 2]];
    const Vec3 wound = glm::cross(b - a, c - a);
    const Vec3 centre = (a + b + c) / 3.0f;
    EXPECT_GT(glm::dot(wound, centre), 0.0f) << what << " triangle " << t / 3;
    EXPECT_GT(glm::dot(m.normals[m.indices[t]], glm::normalize(wound)), 0.99f)
        << what << " triangle " << t / 3;
  }
}

TEST(MeshBuilder, ClosedShapesFaceOutwardWithFlatNormals) {
  expectOutwardFaces(*MeshBuilder::box(Vec3(2, 1, 3)), "box");
  expectOutwardFaces(*MeshBuilder::cylinder(0.5f, 2.0f, 7), "cylinder");
  expectOutwardFaces(*MeshBuilder::sphere(1.0f, 9, 5), "sphere");
  const auto box = MeshBuilder::box(Vec3(2, 1, 3));
  EXPECT_EQ(box->triangleCount(), 12u);
  EXPECT_EQ(box->boundsMin(), Vec3(-1, -0.5f, -1.5f));
  EXPECT_EQ(box->boundsMax(), Vec3(1, 0.5f, 1.5f));
}

TEST(MeshBuilder, RoadRibbonFacesUpWithUvAlongItsLength) {
  // A square loop of 40 m sides.
  const std::vector<Vec3> loop = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}};
  const struct {
    bool closed;
    size_t triangles;
    float endV;
  } rows[] = {
      {false, 6, 12.0f},  // 3 segments, 120 m at 10 m per uv unit
      {true, 8, 16.0f},   // the closing segment joins the ends
  };
  for (const auto& r : rows) {
    const auto road = MeshBuilder::road(loop, 8.0f, r.closed, Color{}, 10.0f);
    EXPECT_EQ(road->triangleCount(), r.triangles) << r.closed;
    for (size_t t = 0; t < road->indices.size(); t += 3) {
      const Vec3 a = road->positions[road->indices[t]], b = road->positions[road->indices[t + 1]],
                 c = road->positions[road->indices[t + 2]];
      EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "faces up";
    }
    EXPECT_NEAR(road->uvs.back().y, r.endV, 1e-4f);
    // The first section is 8 m wide across the direction of travel (+z): along x.
    EXPECT_NEAR(glm::length(road->positions[1] - road->positions[0]), 8.0f, 1e-4f);
    EXPECT_GT(road->positions[1].x, road->positions[0].x) << "u = 1 is on the right";
  }
  EXPECT_THAT(dgtest::failedCheck([] {
                (void)MeshBuilder::road({{0, 0, 0}}, 8.0f, false);
              }),
              testing::HasSubstr("at least 2 centre points"));
  EXPECT_THAT(dgtest::failedCheck([] { (void)MeshBuilder::cylinder(1.0f, 1.0f, 2); }),
              testing::HasSubstr("at least 3 segments"));
  // Repeated points do not produce NaNs.
  const auto dup = MeshBuilder::road({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}}, 4.0f, false);
  for (const Vec3& p : dup->positions) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z));
}

TEST(MeshBuilder, AppendMergesAsSubmeshesAndFlatSplitsVertices) {
  Mesh merged;
  merged.append(*MeshBuilder::box(), glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
  merged.append(*MeshBuilder::box(), Mat4(1.0f));
  EXPECT_EQ(merged.subMeshCount(), 2);
  EXPECT_EQ(merged.subMesh(1).firstIndex, 36u);
  EXPECT_EQ(merged.subMesh(5).indexCount, 0u) << "out of range: empty";
  EXPECT_EQ(merged.boundsMax().x, 5.5f);

  auto plane = MeshBuilder::plane(10, 10, 2, 2);
  EXPECT_EQ(plane->positions.size(), 9u);
  plane->makeFlat();
  EXPECT_EQ(plane->positions.size(), 24u);
  for (const Vec3& n : plane->normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

}  // namespace
