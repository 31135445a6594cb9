/*
 * Runs a fixed pool of particles whose live ones stay packed in the first alive_ entries. Play
 * starts emission, and each Update hands the frame time to Simulate, which ages and moves the live
 * particles, drops the expired ones and then spawns what the rate owes. World-space positions are
 * floats relative to a double-precision origin near the emitter, so Awake sets that origin before
 * Play can burst.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderMath.h"
#include "platform/render/Sprites.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Time.h"

namespace engine {
namespace {
constexpr int kDefaultPool = 256;
constexpr double kRecenterDistance = 256.0;  // metres the emitter may drift from the origin
}  // namespace

ParticleSystem::ParticleSystem() = default;

void ParticleSystem::SetMaxParticles(int count) {
  count = std::clamp(count, 1, 100000);
  pool_.assign(static_cast<size_t>(count), Particle{});
  alive_ = 0;
}

void ParticleSystem::Awake() {
  if (pool_.empty()) SetMaxParticles(kDefaultPool);
  origin_ = glm::dvec3(WorldMatrixD(transform())[3]);
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
  if (pool_.empty()) SetMaxParticles(kDefaultPool);
  playing_ = true;
  elapsed_ = 0.f;
  toEmit_ = 0.f;
  if (burstOnPlay > 0) Emit(burstOnPlay);
}

void ParticleSystem::Stop(bool clearParticles) {
  playing_ = false;
  toEmit_ = 0.f;
  if (clearParticles) alive_ = 0;
}

bool ParticleSystem::IsEmitting() const { return playing_ && (looping || elapsed_ < duration); }

void ParticleSystem::Emit(int count) {
  if (pool_.empty()) SetMaxParticles(kDefaultPool);
  if (!gameObject()) return;
  Recenter(glm::dvec3(WorldMatrixD(transform())[3]));
  for (int i = 0; i < count && alive_ < static_cast<int>(pool_.size()); ++i) Spawn();
}

// Keeps world-space positions small enough for float precision by moving the origin to the emitter
// once it is 256 m away. The shift is rounded to float first and the same value goes into both
// sums, so origin plus position stays put: 300 m ahead, the origin gains 300 and every live
// particle loses 300.
void ParticleSystem::Recenter(const glm::dvec3& emitter) {
  if (space != ParticleSpace::World) return;
  const glm::dvec3 d = emitter - origin_;
  if (glm::dot(d, d) < kRecenterDistance * kRecenterDistance) return;
  const glm::vec3 shift(d);
  for (int i = 0; i < alive_; ++i) pool_[static_cast<size_t>(i)].position -= shift;
  origin_ += glm::dvec3(shift);
}

// Takes the next slot unchecked, so the caller must first see that alive_ is below the pool size,
// as Emit and Simulate do.
void ParticleSystem::Spawn() {
  Particle& p = pool_[static_cast<size_t>(alive_++)];
  glm::vec3 local(0.f);
  switch (shape) {
    case EmitterShape::Point:
      break;
    case EmitterShape::Box:
      local = glm::vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) * shapeSize;
      break;
    case EmitterShape::Sphere:
      local = random_.InsideUnitSphere() * (shapeSize.x * 0.5f);
      break;
  }
  glm::vec3 dir = glm::dot(direction, direction) > 0.f ? glm::normalize(direction) : glm::vec3(0.f, 1.f, 0.f);
  if (spread > 0.f) {
    // A random direction inside the cone: tilt by up to `spread` about a random axis.
    const glm::vec3 helper = std::abs(dir.y) < 0.9f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 u = glm::normalize(glm::cross(helper, dir));
    const glm::vec3 v = glm::cross(dir, u);
    const float cosMax = std::cos(glm::radians(std::min(spread, 180.f)));
    // Drawing the cosine evenly, rather than the angle, spreads directions evenly over the cone's
    // solid angle; a spread of 60 degrees gives c from 0.5 to 1.
    const float c = random_.Range(cosMax, 1.f);
    const float s = std::sqrt(std::max(0.f, 1.f - c * c));
    const float phi = random_.Range(0.f, glm::two_pi<float>());
    dir = dir * c + (u * std::cos(phi) + v * std::sin(phi)) * s;
  }
  const float speed = startSpeed * (1.f + random_.Range(-speedRandom, speedRandom));
  p.age = 0.f;
  p.lifetime = std::max(0.01f, startLifetime * (1.f + random_.Range(-lifetimeRandom, lifetimeRandom)));
  p.sizeScale = 1.f + random_.Range(-sizeRandom, sizeRandom);
  p.spin = random_.Range(0.f, glm::two_pi<float>());
  p.colorScale = glm::vec4(1.f) + glm::vec4(random_.Range(-colorRandom.x, colorRandom.x),
                                            random_.Range(-colorRandom.y, colorRandom.y),
                                            random_.Range(-colorRandom.z, colorRandom.z),
                                            random_.Range(-colorRandom.w, colorRandom.w));
  if (space == ParticleSpace::Local) {
    p.position = local;
    p.velocity = dir * speed;
  } else {
    const glm::dmat4 world = WorldMatrixD(transform());
    const glm::dvec3 wp = glm::dvec3(world * glm::dvec4(glm::dvec3(local), 1.0));
    p.position = glm::vec3(wp - origin_);
    p.velocity = transform().TransformDirection(dir) * speed;
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0.f) || !std::isfinite(dt)) return;
  if (pool_.empty()) SetMaxParticles(kDefaultPool);
  // Age and move; dead particles are swapped out so the live ones stay packed at the front.
  const float dragFactor = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
  for (int i = 0; i < alive_;) {
    Particle& p = pool_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the gap and i stays put, so the one moved in is still aged
      // and moved in this step.
      p = pool_[static_cast<size_t>(--alive_)];
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * dragFactor;
    p.position += p.velocity * dt;
    ++i;
  }
  // Stopping ends emission but not motion: particles already in flight live out their time.
  if (!playing_ || !gameObject()) return;
  elapsed_ += dt;
  if (!looping && elapsed_ >= duration) {
    playing_ = false;
    return;
  }
  Recenter(glm::dvec3(WorldMatrixD(transform())[3]));
  // Fractions carry over between frames: 20 particles per second at 1/60 s owes a third of a
  // particle a frame, so about every third frame spawns one.
  toEmit_ += std::max(0.f, emissionRate) * std::max(0.f, qualityScale) * dt;
  while (toEmit_ >= 1.f) {
    toEmit_ -= 1.f;
    if (alive_ >= static_cast<int>(pool_.size())) {
      toEmit_ = 0.f;  // a full pool skips, rather than saving up a flood
      break;
    }
    Spawn();
  }
}

MaterialPtr DefaultParticleMaterial() {
  static MaterialPtr material = [] {
    auto m = std::make_shared<Material>("Particle_Default", ShaderKind::Unlit, BlendMode::Transparent);
    m->SetTexture("_MainTex", SoftDotTexture());
    m->instancing = false;
    return m;
  }();
  return material;
}

}  // namespace engine
