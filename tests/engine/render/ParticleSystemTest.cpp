/*
 * Steps a scene through simulated time in 1/60 s frames and checks how many particles are alive,
 * where they are and whether their storage moves. The fixture activates the scene first; each test
 * then calls make before anything else, since ps is null until then. Particles come either from
 * the running emission rate or, with that stopped, from an explicit emit.
 */
#include <gtest/gtest.h>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

using namespace dg;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Particles : testing::Test {
  dgtest::EngineReset reset;
  Scene scene{2, "particles"};
  ParticleSystem* ps = nullptr;
  // Capacity goes to the constructor, so a test that needs a small pool must choose it here.
  void make(int capacity = 256) {
    ps = scene.createObject("dust")->addComponent<ParticleSystem>(capacity);
    ps->emissionRate = 60.0f;
    ps->startLifetime = 0.5f;
    ps->setSeed(7);
  }
  void SetUp() override { scene.activate(); }
  void seconds(double s) { dgtest::stepSeconds(scene, s, kDt); }
};

TEST_F(Particles, LifetimeBoundsTheLiveCountAndStopLetsThemDie) {
  make();
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  seconds(2.0);
  // 60 per second living 0.5 s: about 30 alive in steady state.
  EXPECT_GE(ps->particleCount(), 28);
  EXPECT_LE(ps->particleCount(), 31);
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  const int before = ps->particleCount();
  seconds(0.25);
  EXPECT_GT(ps->particleCount(), 0) << "live particles live on after stop";
  EXPECT_LT(ps->particleCount(), before);
  // 0.25 + 0.3 = 0.55 s since the stop, past the 0.5 s lifetime of even the newest particle.
  seconds(0.3);
  EXPECT_EQ(ps->particleCount(), 0);

  // A new lifetime affects particles emitted from then on.
  ps->startLifetime = 0.1f;
  ps->play();
  seconds(1.0);
  // 60 per second living 0.1 s gives about 6, plus one for frame rounding.
  EXPECT_LE(ps->particleCount(), 7);
  for (int i = 0; i < ps->particleCount(); ++i) EXPECT_FLOAT_EQ(ps->particle(i).lifetime, 0.1f);
}

TEST_F(Particles, PoolIsFixedAndBurstsAreCapped) {
  make(8);
  ps->stop();
  ps->emit(100);
  EXPECT_EQ(ps->particleCount(), 8);
  const Particle* pool = &ps->particle(0);
  ps->play();
  // At 60 per second the full pool is asked for far more than 8.
  seconds(1.0);
  EXPECT_LE(ps->particleCount(), 8);
  EXPECT_EQ(&ps->particle(0), pool) << "the pool is never reallocated";
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAndGravityPulls) {
  make();
  ps->stop();
  ps->startSpeed = 0.0f;
  ps->gravityModifier = 1.0f;
  ps->startLifetime = 10.0f;
  ps->radius = 0.0f;
  ps->emit(1);
  // Moved only after the emit, so a particle that followed its emitter would end at x = 100.
  ps->transform().setPosition(Vec3(100, 0, 0));
  seconds(1.0);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particle(0);
  EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.position.y, -4.9f, 0.2f);  // half g t^2 for one second
}

TEST_F(Particles, InactiveObjectDoesNotSimulate) {
  make();
  seconds(0.5);
  const int n = ps->particleCount();
  ps->gameObject().setActive(false);
  seconds(1.0);
  EXPECT_EQ(ps->particleCount(), n);
}

}  // namespace
