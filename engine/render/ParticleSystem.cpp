/*
 * Simulates particles on the CPU in a fixed pool whose first count_ slots hold the live ones. Each
 * Update ages and moves them, drops the expired, then turns emissionRate into whole new particles
 * through emit(), which also serves bursts while the system is stopped. Enabling and disabling
 * keep the system in the registry that the renderer walks to build its billboards.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<ParticleSystem>;

namespace {
constexpr uint32_t kFirstSeed = 0x9E3779B9u;
uint32_t gSeedCounter = kFirstSeed;
constexpr float kGravity = -9.81f;
constexpr int kMaxPool = 1 << 16;
}  // namespace

void ParticleSystem::resetSeeds() {
  gSeedCounter = kFirstSeed;
}

// Each construction steps the shared counter, so a system's random stream depends on how many were
// made before it since the last resetSeeds().
ParticleSystem::ParticleSystem(int maxParticles)
    : material(std::make_shared<Material>(ShaderKind::Particle)),
      rng_(gSeedCounter += 0x6D2B79F5u) {
  if (maxParticles < 1) maxParticles = 1;
  if (maxParticles > kMaxPool) maxParticles = kMaxPool;
  pool_.resize(static_cast<size_t>(maxParticles));
}
ParticleSystem::~ParticleSystem() {
  Reg::remove(this);
}

void ParticleSystem::Awake() {
  if (playOnAwake) play();
}
void ParticleSystem::OnEnable() {
  Reg::add(this);
}
void ParticleSystem::OnDisable() {
  Reg::remove(this);
}
const std::vector<ParticleSystem*>& ParticleSystem::all() {
  return Reg::items();
}

void ParticleSystem::play() {
  playing_ = true;
}
void ParticleSystem::stop() {
  playing_ = false;
  // Drops the fraction of a particle still owed, so a later play() starts counting from zero.
  emitAccumulator_ = 0.0f;
}
void ParticleSystem::clear() {
  stop();
  count_ = 0;
}

float ParticleSystem::rand01() {
  // xorshift32: cheap, and each system has its own stream so particles never disturb game
  // randomness.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::emit(int n) {
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rot = t.rotation();
  // Particles that find the pool full are dropped, not queued.
  for (int i = 0; i < n && count_ < maxParticles(); ++i) emitOne(origin, rot);
}

void ParticleSystem::emitOne(const Vec3& origin, const Quat& rotation) {
  Particle& p = pool_[static_cast<size_t>(count_++)];
  Vec3 dir;
  Vec3 offset;
  if (shape == ParticleShape::Sphere) {
    const float z = rand01() * 2.0f - 1.0f;
    const float a = rand01() * 2.0f * math::kPi;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    dir = Vec3(r * std::cos(a), r * std::sin(a), z);
    // The cube root spreads particles evenly through the ball; without it they would crowd the
    // centre.
    offset = dir * (radius * std::cbrt(rand01()));
  } else {
    const float a = rand01() * 2.0f * math::kPi;
    // Capping the angle at 89 degrees keeps the tangent finite.
    const float spread =
        std::tan(math::clamp(coneAngle, 0.0f, 89.0f) * math::kDeg2Rad) * std::sqrt(rand01());
    const Vec3 local = glm::normalize(Vec3(std::cos(a) * spread, std::sin(a) * spread, 1.0f));
    dir = rotation * local;
    const float rr = radius * std::sqrt(rand01());
    offset = rotation * Vec3(std::cos(a) * rr, std::sin(a) * rr, 0.0f);
  }
  p.position = worldSpace ? origin + offset : offset;
  p.velocity = worldSpace ? dir * startSpeed : glm::inverse(rotation) * dir * startSpeed;
  p.color = startColor;
  p.size = startSize;
  p.age = 0.0f;
  // The renderer divides age by lifetime, so it must stay above zero.
  p.lifetime = startLifetime > 1e-4f ? startLifetime : 1e-4f;
}

void ParticleSystem::Update() {
  simulate(Time::deltaTime);
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  const Vec3 g(0.0f, kGravity * gravityModifier, 0.0f);
  for (int i = 0; i < count_;) {
    Particle& p = pool_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // i stays put, so the particle moved into this slot still gets its own step.
      p = pool_[static_cast<size_t>(--count_)];  // swap-remove: order does not matter
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && emissionRate > 0.0f) {
    // At 20 per second and dt 0.016 each step adds 0.32: the fourth reaches 1.28, emits one and
    // carries 0.28.
    emitAccumulator_ += emissionRate * dt;
    const int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(n);
    if (n > 0) emit(n);
  }
}

}  // namespace dg
