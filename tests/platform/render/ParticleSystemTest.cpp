// Particles: emission at a rate into a fixed pool, life and death, world-space trails.
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace {

using namespace engine;

// Holds one stopped emitter with every random range at zero, so the tests below can work out
// counts and positions by hand.
class Particles : public testing::Test {
 protected:
  void SetUp() override {
    ParticleSystem::qualityScale = 1.f;
    GameObject* o = CreateObject("Emitter");
    ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->SetMaxParticles(100);
    ps->emissionRate = 50.f;
    ps->startLifetime = 1.f;
    ps->lifetimeRandom = 0.f;
    ps->startSpeed = 2.f;
    ps->speedRandom = 0.f;
    ps->direction = {0.f, 0.f, 1.f};
    ps->Stop(true);  // it woke up playing
  }
  void Run(float seconds, float step = 0.02f) {
    // The small margin absorbs float drift in t, so Run(0.5f) takes exactly 25 steps of 0.02 s and
    // not a 26th.
    for (float t = 0.f; t < seconds - 1e-4f; t += step) ps->Simulate(step);
  }
  Runtime rt;
  ParticleSystem* ps = nullptr;
};

TEST_F(Particles, EmitsAtItsRateAndDiesAtTheEndOfLife) {
  ps->Play();
  Run(0.5f);
  // One particle per 0.02 s step at 50 per second, so 25 steps give 25. The margin of one allows
  // for rounding in the emission.
  EXPECT_NEAR(ps->AliveCount(), 25, 1);
  Run(1.5f);
  EXPECT_NEAR(ps->AliveCount(), 50, 1);  // one second of life at 50 per second
  ps->Stop();
  Run(1.1f);
  EXPECT_EQ(ps->AliveCount(), 0);
}

TEST_F(Particles, TheFixedPoolCapsTheCount) {
  ps->emissionRate = 10000.f;
  ps->Play();
  // Half a second at this rate asks for 5000 particles, far beyond the pool of 100.
  Run(0.5f);
  EXPECT_EQ(ps->AliveCount(), 100);
  EXPECT_EQ(ps->MaxParticles(), 100);
}

TEST_F(Particles, MoveWithSpeedAndGravity) {
  ps->gravity = {0.f, -10.f, 0.f};
  ps->Emit(1);
  ps->Simulate(0.5f);
  const Particle& p = ps->Particles()[0];
  // Speed 2 along +Z for 0.5 s.
  EXPECT_NEAR(p.position.z, 1.f, 1e-4f);
  EXPECT_NEAR(p.position.y, -2.5f, 1e-4f);  // one 0.5 s step: v = −5, then moved
}

TEST_F(Particles, WorldSpaceParticlesStayWhereTheyWereBorn) {
  ps->startSpeed = 0.f;
  ps->Emit(1);
  // Particle positions are offsets from Origin(), so only the sum, taken in double, can be
  // compared after the origin moves.
  const glm::dvec3 born = ps->Origin() + glm::dvec3(ps->Particles()[0].position);
  ps->transform().localPosition = {0.f, 0.f, 1000.f};  // the emitter rides on
  ps->Emit(1);                                          // re-centres the origin
  ps->Simulate(0.01f);
  const glm::dvec3 now = ps->Origin() + glm::dvec3(ps->Particles()[0].position);
  EXPECT_NEAR(now.z, born.z, 1e-3);
  EXPECT_NEAR(ps->Origin().z, 1000.0, 1e-6);
}

TEST_F(Particles, BurstsAndNonLoopingSystemsEnd) {
  ps->looping = false;
  ps->duration = 0.3f;
  ps->burstOnPlay = 10;
  ps->Play();
  EXPECT_EQ(ps->AliveCount(), 10);
  Run(0.4f);
  EXPECT_FALSE(ps->IsPlaying());
  // The burst of 10 plus 0.3 s at 50 per second. None has died yet, since life lasts 1 s and only
  // 0.4 s has passed.
  EXPECT_NEAR(ps->AliveCount(), 10 + 15, 1);
}

TEST_F(Particles, TheSameSeedReplaysTheSameParticles) {
  // Without a spread all velocities would be equal and the comparison would hold for any seed.
  ps->spread = 40.f;
  ps->SetSeed(9);
  ps->Emit(5);
  const glm::vec3 first = ps->Particles()[4].velocity;
  ps->Clear();
  ps->SetSeed(9);
  ps->Emit(5);
  EXPECT_EQ(ps->Particles()[4].velocity, first);
}

}  // namespace
