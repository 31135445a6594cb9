/*
 * Turns an amplitude, a rotation and an angular speed into a sine-driven offset in front of the
 * view matrix, leaving the camera's transform alone. ShakeWithSpeed sets the targets, so its shake
 * lasts; CrashWithSpeed and FallShake set the current values, which Step then eases back to the
 * targets.
 */
#include "bike/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameStateManager.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"

void CameraShaker::ShakeWithSpeed(float s) {
  targetRotationAmount = 0.02f;
  targetShakeAmount = s * 0.000005f;
  targetSpeed = s + 20;
}

// At 100 km/h the amplitude jumps to 0.05 m, a hundred times the steady shake; with damping 8 the
// excess falls to about a third in 1/8 s.
void CameraShaker::CrashWithSpeed(float s) {
  curRotationAmount = 0.2f;
  curShakeAmount = s * 0.0005f;
  curSpeed = s + 20;
}

void CameraShaker::FallShake(float f) {
  curRotationAmount = 0.1f;
  curShakeAmount = f * 0.0005f;
  curSpeed = f * 0.001f;
}

void CameraShaker::LateUpdate() { Step(engine::Time::DeltaTime()); }

void CameraShaker::Step(float dt) {
  engine::Camera* cam = Object().GetComponent<engine::Camera>();
  if (skyCamera && cam) {
    skyCamera->transform().SetRotation(transform().Rotation());
    skyCamera->fieldOfView = cam->fieldOfView;
  }
  // Zeroed on every step, so a ShakeWithSpeed call after the finish has no lasting effect.
  if (GameStateManager::gameState == GameState::Finished) {
    targetShakeAmount = 0;
    targetRotationAmount = 0;
  }
  const float k = std::clamp(dt * damping, 0.f, 1.f);
  curShakeAmount += (targetShakeAmount - curShakeAmount) * k;
  curRotationAmount += (targetRotationAmount - curRotationAmount) * k;
  curSpeed += (targetSpeed - curSpeed) * k;

  timer += dt * curSpeed;
  const float s = std::sin(timer), c = std::cos(timer);
  shakePosition = curShakeAmount * glm::vec3(mod1 * s, mod2 * c, mod3 * s);
  shakeRotation = glm::normalize(
      engine::Transform::FromEuler(glm::vec3(mod1 * c, mod2 * s, mod3 * c) * curRotationAmount));
  viewPrefix = glm::translate(glm::mat4(1.f), -shakePosition) * glm::mat4_cast(shakeRotation) *
               glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));
  if (cam) cam->SetViewPrefix(viewPrefix);

  // The signs start at zero, so the view holds still until the first full cycle has drawn them.
  if (timer > 2.f * static_cast<float>(M_PI)) {
    timer = 0;
    seed = engine::Random::Global().InsideUnitSphere();
    mod1 = seed.x > 0.5f ? 1.f : -1.f;
    mod2 = seed.y > 0.5f ? 1.f : -1.f;
    mod3 = seed.z > 0.5f ? 1.f : -1.f;
  }
}
