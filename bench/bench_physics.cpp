// Physics step of a race-like world: a long road mesh, one car driving, two kinematic bots
// moved every step, 40 static gates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace dg;

// A strip 20 m wide and `length` long along z, `rows` x `cols` quads (2 triangles each).
void buildRoad(Scene& scene, float length, int rows, int cols) {
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      // Rows are spaced along z and columns across x. The height is a gentle wave of 0.2 m either
      // way that repeats about every 126 m, so the road is never one flat plane.
      const float z = length * static_cast<float>(r) / static_cast<float>(rows);
      v.push_back({-10.0f + 20.0f * static_cast<float>(c) / static_cast<float>(cols),
                   0.2f * std::sin(z * 0.05f), z});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Vertices lie row by row, cols + 1 to a row. With 10 columns, r = 1 and c = 2 give a = 13,
      // b = 14, d = 24, e = 25.
      const uint32_t a = static_cast<uint32_t>(r * (cols + 1) + c), b = a + 1,
                     d = a + static_cast<uint32_t>(cols + 1), e = d + 1;
      // Both triangles share the edge b-d and are wound so that their right-hand normals point up
      // (+y). Changing the order of one would turn its face down.
      idx.insert(idx.end(), {a, d, b, b, d, e});
    }
  scene.createObject("Road")->addComponent<MeshCollider>()->setMesh(v, idx);
}

void BM_PhysicsStep(benchmark::State& state) {
  // The library may call this function several times with growing iteration counts, so each call
  // builds its world anew.
  Physics::reset();
  Scene scene(2, "bench");
  const float length = 2000.0f;
  buildRoad(scene, length, 1000, 10);  // 20,000 triangles
  GameObject* car = scene.createObject("Car");
  car->transform().setPosition({0.0f, 1.0f, 5.0f});
  car->addComponent<BoxCollider>()->setSize({1.8f, 1.0f, 4.0f});
  auto* carRb = car->addComponent<Rigidbody>();
  carRb->setMass(1000.0f);
  Rigidbody* bots[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* b = scene.createObject("Bot");
    // The bots' boxes reach down to 0.3 m, above the road's 0.2 m crests, and their lanes at x =
    // -4 and 4 leave over 2 m to the car's starting line.
    b->transform().setPosition({i == 0 ? -4.0f : 4.0f, 0.8f, 0.0f});
    b->addComponent<BoxCollider>()->setSize({1.8f, 1.0f, 4.0f});
    bots[i] = b->addComponent<Rigidbody>();
    bots[i]->setKinematic(true);
  }
  for (int i = 0; i < 40; ++i) {
    GameObject* g = scene.createObject("Gate");
    // Gates stand every 45 m from z = 20 to z = 1775, all on the road.
    g->transform().setPosition({0.0f, 2.0f, 20.0f + 45.0f * static_cast<float>(i)});
    auto* box = g->addComponent<BoxCollider>();
    box->setSize({20.0f, 4.0f, 1.0f});
    box->setTrigger(true);
  }
  scene.activate();
  int frame = 0;
  auto stepOnce = [&] {
    carRb->addForce({0.0f, 0.0f, 6.0f}, ForceMode::Acceleration);
    // 25 m/s over a 0.02 s step is 0.5 m.
    for (Rigidbody* b : bots) b->movePosition(b->position() + Vec3(0.0f, 0.0f, 25.0f * 0.02f));
    Physics::step(0.02f);
    // 2500 steps take a bot 1250 m of the 2000. Warm-up steps count too, so the first return falls
    // on the 2400th measured step.
    if (++frame % 2500 == 0) {  // back to the start before the road ends
      car->transform().setPosition({0.0f, 1.0f, 5.0f});
      for (Rigidbody* b : bots) b->transform().setPosition({b->position().x, 0.8f, 0.0f});
    }
  };
  for (int i = 0; i < 100; ++i) stepOnce();  // settle, fill caches
  uint64_t allocs = 0;
  for (auto _ : state) {
    // Reading the count right around the step keeps the benchmark loop's own allocations out.
    const uint64_t before = gAllocCount.load();
    stepOnce();
    allocs += gAllocCount.load() - before;
  }
  state.counters["allocs/step"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  scene.unload();
  Physics::reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
