// The ride's camera shake: a continuous shake that grows with speed and short kicks for edge hits,
// vehicle hits and wheelie landings, applied as an offset in front of the camera's view matrix. It
// also keeps the sky camera turned with the main camera.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/Runtime.h"

namespace engine {
class Camera;
}

class CameraShaker : public engine::SceneSingleton<CameraShaker> {
 public:
  CameraShaker() { executionOrder = 110; }  // after the camera rig has placed the camera

  engine::Camera* skyCamera = nullptr;
  float targetShakeAmount = 0.1f;     // position amplitude, metres
  float targetRotationAmount = 0.1f;  // rotation amplitude, degrees
  float targetSpeed = 10;             // angular speed of the shake, radians per second
  float curShakeAmount = 0, curRotationAmount = 0, curSpeed = 0;
  float damping = 8;                  // 1/s
  float timer = 0;                    // phase, radians
  float mod1 = 0, mod2 = 0, mod3 = 0; // signs per axis, redrawn every cycle
  glm::vec3 seed{0.f};
  glm::vec3 shakePosition{0.f};
  glm::quat shakeRotation{1, 0, 0, 0};
  glm::mat4 viewPrefix{1.f};          // TRS(−shakePosition, shakeRotation, (1, 1, −1))

  void ShakeWithSpeed(float speedKmh);
  void CrashWithSpeed(float speedKmh);
  void FallShake(float fallStrength);

  void LateUpdate() override;
  void Step(float dt);
};
