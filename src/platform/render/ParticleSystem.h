// Particles for rain, snow, sparks, dust and confetti: a fixed pool filled at a rate or in
// bursts, moved by speed and gravity, sized and coloured over their life. The pool is made
// when the system wakes (or SetMaxParticles is called), so a playing system allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/render/Registered.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Random.h"

namespace engine {

enum class ParticleSpace : uint8_t { World, Local };
enum class EmitterShape : uint8_t { Point, Box, Sphere };

struct Particle {
  glm::vec3 position{0.f};  // metres: from the system's origin (world) or its object (local)
  glm::vec3 velocity{0.f};  // metres per second
  float age = 0.f, lifetime = 1.f;  // seconds
  float sizeScale = 1.f;
  float spin = 0.f;                 // radians of the billboard
  glm::vec4 colorScale{1.f};
};

class ParticleSystem : public Component, public Registered<ParticleSystem> {
 public:
  float emissionRate = 20.f;     // particles per second while playing
  float startSpeed = 2.f;        // metres per second along `direction`
  float speedRandom = 0.2f;      // ± fraction of startSpeed
  float startLifetime = 2.f;     // seconds
  float lifetimeRandom = 0.2f;   // ± fraction
  float startSize = 0.1f;        // metres
  float endSize = 0.1f;          // size at the end of life (linear over life)
  float sizeRandom = 0.f;        // ± fraction
  glm::vec4 startColor{1.f};
  glm::vec4 endColor{1.f, 1.f, 1.f, 0.f};
  glm::vec4 colorRandom{0.f};    // ± per channel at birth (confetti)
  glm::vec3 gravity{0.f};        // metres per second², world
  float drag = 0.f;              // per second
  glm::vec3 direction{0.f, 1.f, 0.f};  // emission direction, local to the object
  float spread = 0.f;            // cone half-angle around `direction`, degrees
  EmitterShape shape = EmitterShape::Point;
  glm::vec3 shapeSize{1.f};      // box edges or sphere diameter (x), metres
  ParticleSpace space = ParticleSpace::World;
  float stretch = 0.f;           // streak length in seconds of velocity (rain); 0: round sprites
  bool looping = true;
  float duration = 5.f;          // seconds of emission when not looping
  bool playOnAwake = true;
  int burstOnPlay = 0;           // particles emitted at once by Play
  MaterialPtr material;          // null: soft round sprites, alpha blended

  ParticleSystem();

  void SetMaxParticles(int count);  // makes the pool; clears live particles
  int MaxParticles() const { return static_cast<int>(pool_.size()); }
  void SetSeed(uint64_t seed) { random_.Seed(seed); }

  void Play();
  void Stop(bool clearParticles = false);
  void Clear() { alive_ = 0; }
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const;
  int AliveCount() const { return alive_; }
  const Particle* Particles() const { return pool_.data(); }  // AliveCount() live ones
  // World position of particle positions' zero (world space) — kept near the emitter in double.
  glm::dvec3 Origin() const { return origin_; }

  // Advances by dt seconds (Update does this with the frame time).
  void Simulate(float dt);
  // Rate multiplier from the quality level (the renderer sets it).
  static inline float qualityScale = 1.f;

  void Awake() override;
  void Update() override;
  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }

 private:
  void Spawn();
  void Recenter(const glm::dvec3& emitter);

  std::vector<Particle> pool_;
  int alive_ = 0;
  bool playing_ = false;
  float elapsed_ = 0.f;   // seconds since Play
  float toEmit_ = 0.f;    // fractional particles owed
  glm::dvec3 origin_{0.0};
  Random random_{7};
};

// The soft round sprite material particles use when they have none (shared).
MaterialPtr DefaultParticleMaterial();

}  // namespace engine
