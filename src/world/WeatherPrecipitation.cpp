/*
 * Sets up a rain or snow emitter from one of two constant looks, then steers it each frame. Create
 * configures the particle system, runs it ahead by about one drop lifetime and copies the look's
 * numbers into the component. LateUpdate first compares the road's tunnel flag with the remembered
 * one, then moves the box to the main camera and tilts new drops by a smoothed forward speed.
 * SetInTunnel switches the emission rate and the rain sound together, and OnDisable ends a sound
 * that is still running.
 */
#include "world/WeatherPrecipitation.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "audio/AudioManager.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "world/TerrainManager.h"

namespace {

// Tuned by eye at 1280×720: a dense curtain of streaks ahead, a slow drift of flakes. Pools cover
// rate × the longest lifetime, so a full pool never starves the emitter.
struct Look {
  int pool;
  float rate;          // per second
  float fallSpeed;     // m/s
  float lifetime;      // s
  float size;          // m
  float stretch;       // s of velocity per streak (0: round flakes)
  float spread;        // degrees
  float speedSlant;    // fraction of the rider's speed
  glm::vec3 box;       // m
  glm::vec3 offset;    // m from the camera
  glm::vec4 color;
};
constexpr Look kRain{2200, 1800.f, 20.f, 0.75f, 0.03f, 0.035f, 2.f, 0.25f, {26.f, 2.f, 52.f}, {0.f, 9.f, 20.f},
                     {0.72f, 0.78f, 0.88f, 0.45f}};
constexpr Look kSnow{2000, 500.f, 3.2f, 3.6f, 0.14f, 0.f, 25.f, 0.35f, {36.f, 2.f, 60.f}, {0.f, 7.f, 24.f},
                     {1.f, 1.f, 1.f, 0.95f}};
constexpr float kPrewarmStep = 0.05f;  // s

}  // namespace

WeatherPrecipitation* WeatherPrecipitation::Create(engine::GameObject* parent, PrecipitationKind kind) {
  const Look& look = kind == PrecipitationKind::Rain ? kRain : kSnow;
  engine::GameObject* obj = engine::CreateObject(kind == PrecipitationKind::Rain ? "Rain" : "Snow", parent);
  if (const engine::Camera* cam = engine::Camera::Main()) obj->transform.SetPosition(cam->transform().Position() + look.offset);
  auto* ps = obj->AddComponent<engine::ParticleSystem>();
  ps->SetMaxParticles(look.pool);
  ps->space = engine::ParticleSpace::Local;
  ps->shape = engine::EmitterShape::Box;
  ps->shapeSize = look.box;
  ps->direction = {0.f, -1.f, 0.f};
  ps->startSpeed = look.fallSpeed;
  ps->speedRandom = 0.1f;
  ps->startLifetime = look.lifetime;
  ps->lifetimeRandom = 0.15f;
  ps->startSize = ps->endSize = look.size;
  ps->sizeRandom = 0.3f;
  ps->stretch = look.stretch;
  ps->spread = look.spread;
  ps->startColor = look.color;
  ps->endColor = {look.color.r, look.color.g, look.color.b, look.color.a * 0.6f};
  ps->emissionRate = look.rate;
  ps->looping = true;
  ps->Play();
  // A run starts in the middle of the shower, not under its first drops.
  for (float t = 0.f; t < look.lifetime; t += kPrewarmStep) ps->Simulate(kPrewarmStep);

  auto* p = obj->AddComponent<WeatherPrecipitation>();
  p->kind = kind;
  p->particles = ps;
  p->offset = look.offset;
  p->emissionRate = look.rate;
  p->fallSpeed = look.fallSpeed;
  p->speedSlant = look.speedSlant;
  p->playsRainSound = kind == PrecipitationKind::Rain;
  return p;
}

void WeatherPrecipitation::Start() {
  started_ = true;
  road_ = TerrainManager::Instance();
  SetInTunnel(false);
  FollowCamera();
}

void WeatherPrecipitation::OnEnable() {
  // Before Start there is nothing to restore. On a later enable this brings back the rate and
  // sound that fit the remembered tunnel state, because OnDisable stopped the sound.
  if (started_) SetInTunnel(inTunnel);
}

void WeatherPrecipitation::LateUpdate() {
  const TerrainManager* road = road_.Get();
  const bool inside = road && road->isMotorInTunnel;
  // Acts on a change alone, so PlayRain and StopRain are not called every frame. Without a road
  // the rider counts as outside.
  if (inside != inTunnel) SetInTunnel(inside);
  FollowCamera();
}

void WeatherPrecipitation::FollowCamera() {
  const engine::Camera* cam = engine::Camera::Main();
  if (!cam) return;
  const glm::vec3 eye = cam->transform().Position();
  const float dt = engine::Time::DeltaTime();
  // The first frame has no earlier Z, and a paused frame has a dt near zero, so neither gives a
  // usable speed.
  if (hasLastZ_ && dt > 1e-4f) {
    const float speed = static_cast<float>((static_cast<double>(eye.z) - lastZ_) / dt);
    // Closes dt × 4 of the gap to the measured speed: 8% at dt = 0.02. The cap at 1 stops a long
    // frame from overshooting, and backward travel counts as 0.
    if (std::isfinite(speed)) riderSpeed += (std::max(speed, 0.f) - riderSpeed) * std::min(dt * 4.f, 1.f);
  }
  hasLastZ_ = true;
  lastZ_ = eye.z;
  transform().SetPosition(eye + offset);
  if (particles) {
    // New drops stream past the rider; those already falling keep their line.
    const glm::vec3 v(0.f, -fallSpeed, -riderSpeed * speedSlant);
    // Rain at a rider speed of 40 gives v = (0, -20, -10): start speed 22.4, direction (0, -0.89,
    // -0.45). The floor below avoids a division by zero.
    particles->startSpeed = glm::length(v);
    particles->direction = v / std::max(particles->startSpeed, 1e-3f);
  }
}

void WeatherPrecipitation::SetInTunnel(bool inside) {
  inTunnel = inside;
  if (particles) particles->emissionRate = inside ? 0.f : emissionRate;
  if (!playsRainSound) return;
  AudioManager* audio = AudioManager::Instance();
  if (!audio) return;
  if (inside) {
    if (rainSoundStarted_) audio->StopRain();
    rainSoundStarted_ = false;
  } else {
    audio->PlayRain();
    rainSoundStarted_ = true;
  }
}

void WeatherPrecipitation::OnDisable() {
  if (!rainSoundStarted_) return;
  // Cleared first, so the OnDisable call made by OnDestroy does not stop the sound a second time.
  rainSoundStarted_ = false;
  if (AudioManager* audio = AudioManager::Instance()) audio->StopRain();
}
