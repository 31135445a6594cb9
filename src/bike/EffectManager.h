// The effects around the player's bike: speed streaks, sparks while scraping a road edge, rain (with
// splashes, drops on the lens and thunder) or snow following the bike, and, at night on the lowest
// quality where the headlight is off, a patch of light on the road ahead. One per run scene; the
// player's bike carries it.
//
// The effect templates are resources ("_Effects/…", RegisterEffectPrefabs); a scene may swap them.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/runtime/Runtime.h"

namespace engine {
class ParticleSystem;
}
class MotorMover;

class EffectManager : public engine::SceneSingleton<EffectManager> {
 public:
  EffectManager() { executionOrder = 60; }  // after the bike has moved

  // --- authored
  std::string rainPrefab = "_Effects/Rain";                      // first child: the splashes
  std::string cameraRainLensPrefab = "_Effects/CameraRainLens";  // first child: the drops
  std::string snowPrefab = "_Effects/Snow";
  std::string lightCastPrefab = "_Effects/LightCast";
  engine::GameObject* scrapeEffect = nullptr;  // sparks; made from "_Effects/ScrapeSparks" when unset
  engine::GameObject* speedEffect = nullptr;   // streaks; made from "_Effects/SpeedStreaks" when unset
  glm::vec3 rainShiftVec{0.f, 6.f, 40.f};  // metres from the bike
  glm::vec3 snowShiftVec{0.f, 8.f, 50.f};
  glm::vec3 forwardVec{0.f, 0.f, 1.f};
  glm::vec3 upVec{0.f, 1.f, 0.f};
  // Where the lens drops sit in front of the main camera, metres: just past its near plane.
  glm::vec3 lensRainOffset{0.f, 0.f, 0.22f};

  // --- state
  float thunderInterval = 10;  // seconds between flashes
  float thunderTimer = 0;
  bool isNight = false;
  bool isMotorInTunnel = false;
  bool isParentOnRight = true;  // the sparks' anchor is on the bike's right
  int thunderFlashes = 0;       // flashes shown this run
  int thunderClaps = 0;         // thunder sounds played this run

  engine::GameObject* motor = nullptr;
  MotorMover* motorMover = nullptr;
  engine::GameObject* rain = nullptr;
  engine::GameObject* lensRain = nullptr;
  engine::GameObject* snow = nullptr;
  engine::GameObject* lightCast = nullptr;
  engine::ParticleSystem* rainParticles = nullptr;
  engine::ParticleSystem* splashParticles = nullptr;
  engine::ParticleSystem* lensRainParticles = nullptr;
  engine::ParticleSystem* snowParticles = nullptr;
  engine::ParticleSystem* scrapeParticles = nullptr;
  engine::ParticleSystem* speedParticles = nullptr;

  // Emission rates, particles per second.
  static constexpr float kRainEmission = 5000;
  static constexpr float kLensRainEmission = 10;
  static constexpr float kSnowEmission = 200;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void WriteReport(nlohmann::json& report) const override;

  // One physics step of the effects, with the step length in seconds.
  void Step(float dt);
  // Splash rate and lifetime for a speed in km/h, outside a tunnel.
  static float SplashEmission(float kmh);
  static float SplashLifetime(float kmh);

  // Registers the effect templates under "_Effects/" (kept when already registered).
  static void RegisterEffectPrefabs();

 private:
  void SetUp();
  void TunnelChanged(bool inTunnel);
  engine::Sequence Thunder();

  bool ready_ = false;
  bool duplicate_ = false;
  engine::GameObject* scrapeAnchor_ = nullptr;
  bool scraping_ = false;
};
