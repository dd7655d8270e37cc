#pragma once
// CPU particles drawn as camera-facing billboards. The simulation runs in Update (so it works
// headless) over a fixed-capacity pool: no heap use per frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace dg {

enum class ParticleShape { Cone, Sphere };

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  Color color{};
  float size = 1.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleSystem : public Component {
 public:
  /// maxParticles is the pool size, fixed for the life of the system.
  explicit ParticleSystem(int maxParticles = 256);
  /// Systems made from here on draw the same random streams as those of a fresh program (each
  /// system's stream comes from a counter bumped per system made).
  static void resetSeeds();
  ~ParticleSystem() override;

  /// Particles per second while playing.
  float emissionRate = 20.0f;
  /// Seconds a newly emitted particle lives (changing it affects new particles only).
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;  ///< metres per second along the shape's direction
  float startSize = 0.3f;   ///< metres
  Color startColor{1, 1, 1, 1};
  /// Multiplies world gravity (-9.81 m/s^2 on y).
  float gravityModifier = 0.0f;
  /// World space: particles stay where they were emitted. Local: they move with the object.
  bool worldSpace = true;
  ParticleShape shape = ParticleShape::Cone;
  float coneAngle = 25.0f;  ///< degrees from the object's forward
  float radius = 0.1f;      ///< metres: emission disc (cone) or ball (sphere)
  /// Size at the end of a particle's life relative to startSize.
  float endSizeFactor = 1.5f;
  bool playOnAwake = true;
  /// Defaults to a Particle material (soft round sprite).
  std::shared_ptr<Material> material;

  void play();
  /// Stops emitting; live particles live out their lifetime and fade.
  void stop();
  /// Stops and removes every particle at once.
  void clear();
  bool isPlaying() const { return playing_; }
  /// Emits n particles at once (bursts); capped by the free pool.
  void emit(int n);
  int particleCount() const { return count_; }
  int maxParticles() const { return static_cast<int>(pool_.size()); }
  const Particle& particle(int i) const { return pool_[static_cast<size_t>(i)]; }
  /// Seeds this system's own random stream (emission directions).
  void setSeed(uint32_t seed) { rng_ = seed ? seed : 1u; }

  void Awake() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Advances the simulation by dt seconds (Update calls it with Time::deltaTime).
  void simulate(float dt);
  static const std::vector<ParticleSystem*>& all();

 private:
  void emitOne(const Vec3& origin, const Quat& rotation);
  float rand01();
  std::vector<Particle> pool_;
  int count_ = 0;
  bool playing_ = false;
  float emitAccumulator_ = 0.0f;
  uint32_t rng_;
};

}  // namespace dg
