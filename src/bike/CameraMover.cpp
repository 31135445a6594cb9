/*
 * Drives the main camera from the head anchor on the bike. Step runs in LateUpdate and moves
 * smoothed values for anchor pitch, lift, brake dip, look angle and sideways offset towards
 * targets taken from MotorMover and the look calls, then writes the camera's pose and field of
 * view. Push throws the head ragdoll, which the camera then chases once a crashed run is finished,
 * until Reset. Awake must come first, as it records the anchor's rest pitch and height.
 */
#include "bike/CameraMover.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/AudioManager.h"
#include "bike/MotorMover.h"
#include "bike/RagdollCharactorCtrl.h"
#include "core/GameStateManager.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Time.h"

namespace {
float Rate(float k) { return std::clamp(k, 0.f, 1.f); }
// Degrees in (−180, 180].
float Signed(float degrees) {
  degrees = std::fmod(degrees, 360.f);
  if (degrees > 180.f) degrees -= 360.f;
  if (degrees <= -180.f) degrees += 360.f;
  return degrees;
}
}  // namespace

void CameraMover::Awake() {
  if (!parentTrans) return;
  // The 5 cm drop comes before posY is read, so the lowered height is the one a wheelie settles
  // back to.
  parentTrans->transform.Translate({0.f, -0.05f, 0.f}, engine::Space::World);
  rotX = Signed(parentTrans->transform.LocalEulerAngles().x);
  posY = parentTrans->transform.localPosition.y;
  anchorPitch = rotX;
}

void CameraMover::Start() {
  if (!mainCamera) mainCamera = engine::FindWithTag("MainCamera");
  if (!motorMover) motorMover = Object().GetComponent<MotorMover>();
  if (motorMover) wheelieHeightCoeff = motorMover->wheelieCamHeightCoeff;
  if (!headObj) headObj = engine::FindWithTag("Head");
  if (headObj && !headRag) headRag = headObj->GetComponent<RagdollCharactorCtrl>();
  if (headRag) headRag->ResetRagdoll();
  if (mainCamera && parentTrans) {
    mainCamera->transform.SetPosition(parentTrans->transform.Position());
    mainCamera->transform.SetRotation(parentTrans->transform.Rotation());
  }
  ApplyCamera();
}

void CameraMover::LateUpdate() { Step(engine::Time::DeltaTime()); }

void CameraMover::Step(float dt) {
  if (!mainCamera || !parentTrans || !motorMover) return;
  engine::Transform& cam = mainCamera->transform;
  const MotorMover& bike = *motorMover;

  // Aims 2 m above and 5 m behind the thrown head. Outside a finished crash, the pose written
  // further down replaces this one.
  if (isCamPush && headRag) {
    const glm::vec3 target = headRag->CenterPosition() + glm::vec3(0.f, 2.f, -5.f);
    const glm::vec3 pos = cam.Position();
    cam.SetPosition(pos + (target - pos) * speedCamPush);
  }
  // Returning here keeps the anchor code from overwriting the chase; the rotation stays as it was
  // while the view eases to 60 degrees.
  if (GameStateManager::gameState == GameState::Finished && bike.isCrashed) {
    fieldOfView += (60.f - fieldOfView) * Rate(dt * 10.f);
    ApplyCamera();
    return;
  }

  // The anchor tips up and rises while wheeling, and settles back afterwards.
  engine::Transform& anchor = parentTrans->transform;
  if (bike.wheelieState == WheelieState::Wheeling) {
    // At 40 degrees per second the full 20 degrees take half a second; the way back is clamped to
    // end exactly at rest.
    if (anchorPitch < rotX + 20.f) anchorPitch += 40.f * dt;
    if (anchor.localPosition.y < posY + 0.05f) anchor.localPosition.y += 1.f * dt;
  } else {
    if (anchorPitch > rotX) anchorPitch = std::max(anchorPitch - 40.f * dt, rotX);
    if (anchor.localPosition.y > posY) anchor.localPosition.y = std::max(anchor.localPosition.y - 1.f * dt, posY);
  }
  const glm::vec3 anchorEuler = anchor.LocalEulerAngles();
  anchor.SetLocalEulerAngles({anchorPitch, anchorEuler.y, anchorEuler.z});

  // Brake dip.
  const float v = bike.GetSpeedKmh();
  float dipTarget = 0, dipRate = 0;
  if (bike.wheelieState == WheelieState::Preparing) {
    dipTarget = 0.06f;
    dipRate = Rate(dt * 3.f);
  } else if (bike.brakePressed) {
    // A braking-times-speed product of 10000 gives 0.1 m of dip; from 15000 on the cap holds.
    dipTarget = std::min(GameStateManager::braking * v * 0.00001f, 0.15f);
    dipRate = Rate(dt * 4.5f);
  } else {
    dipRate = Rate(dt * 0.5f);
  }
  forwardDistance += (dipTarget - forwardDistance) * dipRate;

  fieldOfView = std::clamp(bike.curSpeed * 0.0333f + 60.f, 60.f, 70.f);

  float liftTarget = 0, liftRate = 0;
  if (bike.wheelieState == WheelieState::Preparing) {
    liftTarget = -0.1f;
    liftRate = Rate(dt * 3.f);
  } else {
    liftTarget = bike.curWheelieValue * wheelieHeightCoeff;
    liftRate = Rate(dt * (bike.wheelieState == WheelieState::Wheeling ? 6.f : 2.f));
  }
  wheelieHeightTarget += (liftTarget - wheelieHeightTarget) * liftRate;

  const float previousLookAngle = currentLookAngle;
  currentLookAngle += (targetLookAngle - currentLookAngle) * Rate(dt * 4.f);
  // The camera's own last rotation is the smoothing state for pitch and roll. Yaw comes from the
  // look angle alone, so the anchor's heading does not turn the view.
  const glm::quat toward = glm::slerp(cam.Rotation(), anchor.Rotation(), Rate(strafeDamping * dt));
  const glm::vec3 e = engine::Transform::ToEuler(toward);
  cam.SetRotation(engine::Transform::FromEuler({e.x, currentLookAngle, e.z}));

  // At the default 45 degrees of look the camera shifts 45 × 0.004 = 0.18 m, on top of at most
  // 0.18 m from strafing.
  const float strafeTarget = previousLookAngle * 0.004f + std::clamp(bike.curStrafe, -0.18f, 0.18f);
  oldStrafeX += (strafeTarget - oldStrafeX) * Rate(strafeDamping * dt);
  const glm::vec3 a = anchor.Position();
  cam.SetPosition({a.x + oldStrafeX, a.y + wheelieHeightTarget, a.z + forwardDistance + (fieldOfView - 60.f) / 120.f});

  if (GameStateManager::gameState == GameState::Running) {
    if (AudioManager* audio = AudioManager::Instance()) audio->transform().localPosition = cam.localPosition;
  }
  ApplyCamera();
}

void CameraMover::ApplyCamera() {
  if (!mainCamera) return;
  if (engine::Camera* c = mainCamera->GetComponent<engine::Camera>()) c->fieldOfView = fieldOfView;
}

// Does nothing without a camera and a head object. The head takes the camera's pose before the
// force is applied, so the throw starts at the rider's viewpoint. The force is 30000 up to 50
// km/h, 60000 at 100 and 75000 from 125 on.
void CameraMover::Push() {
  if (!mainCamera || !headObj) return;
  headObj->transform.SetPosition(mainCamera->transform.Position());
  headObj->transform.SetRotation(mainCamera->transform.Rotation());
  const float v = motorMover ? motorMover->GetSpeedKmh() : 0.f;
  const float h = (motorMover ? motorMover->tilt : 0.f) * 0.2f;
  const glm::vec3 d = glm::normalize(glm::vec3(h, 1.5f, 1.f));
  const glm::vec3 force = d * std::clamp(v * 200.f, 10000.f, 25000.f) * 3.f;
  if (headRag) headRag->ActiveRagdoll(force, headRag->CenterPosition());
  isCamPush = true;
}

// Unparents the camera and puts it back on the anchor. Look angle, lift and field of view are not
// touched and ease on from their current values.
void CameraMover::Reset() {
  isCamPush = false;
  if (mainCamera && parentTrans) {
    mainCamera->SetParent(nullptr);
    mainCamera->transform.SetPosition(parentTrans->transform.Position());
    mainCamera->transform.SetRotation(parentTrans->transform.Rotation());
  }
  if (headRag) headRag->ResetRagdoll();
  if (headObj) {
    headObj->transform.SetPosition({0.f, 5.f, -1000.f});
    headObj->transform.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
  }
}
