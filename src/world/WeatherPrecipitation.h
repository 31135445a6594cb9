// Rain or snow around the rider: a particle box that travels with the camera (its drops live in
// the box's own space, so they never fall behind at speed), slanted by the rider's speed, empty
// inside tunnels. The rain also runs the rain sound while it falls on the rider.
#pragma once

#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

class TerrainManager;

namespace engine {
class GameObject;
class ParticleSystem;
}

enum class PrecipitationKind { Rain, Snow };

class WeatherPrecipitation : public engine::Component {
 public:
  // Makes "Rain" or "Snow" under `parent` with its particle system.
  static WeatherPrecipitation* Create(engine::GameObject* parent, PrecipitationKind kind);

  PrecipitationKind kind = PrecipitationKind::Rain;
  engine::ParticleSystem* particles = nullptr;  // on the same object
  glm::vec3 offset{0.f};      // m: the box's centre from the camera
  float emissionRate = 0.f;   // per second outside tunnels
  float fallSpeed = 0.f;      // m/s straight down
  float speedSlant = 0.f;     // fraction of the rider's speed the drops stream past with
  bool playsRainSound = true;

  bool inTunnel = false;
  float riderSpeed = 0.f;  // m/s, from the camera's travel

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  void SetInTunnel(bool inside);
  void FollowCamera();

  engine::Ref<TerrainManager> road_;  // the run's road, for its tunnel flag; looked up at Start
  bool started_ = false;  // Start has set the emitter up (OnEnable comes before it the first time)
  bool rainSoundStarted_ = false;
  bool hasLastZ_ = false;
  double lastZ_ = 0;
};
