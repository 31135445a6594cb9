// The first-person camera rig on the bike: puts the main camera at the rider's head anchor every
// frame with sway, wheelie lift, brake dip, a speed-dependent field of view and the look-left/right
// turn; in a crash it throws the rider's head and chases it.
#pragma once

#include "platform/runtime/Runtime.h"

class MotorMover;
class RagdollCharactorCtrl;

class CameraMover : public engine::Component {
 public:
  CameraMover() { executionOrder = 100; }  // after everything that moves the bike

  engine::GameObject* parentTrans = nullptr;  // head anchor on the bike
  engine::GameObject* mainCamera = nullptr;
  float strafeDamping = 3.5f;
  float maxLookAngle = 45;
  float currentLookAngle = 0, targetLookAngle = 0;  // degrees of yaw
  float forwardDistance = 0;      // metres of brake dip
  float oldStrafeX = 0;           // sideways camera offset, metres
  float wheelieHeightCoeff = 0;   // lift per degree of wheelie, metres
  float wheelieHeightTarget = 0;  // current lift, metres
  float rotX = 0, posY = 0;       // rest pitch (degrees) and height of the anchor
  float anchorPitch = 0;          // current pitch of the anchor, degrees
  engine::GameObject* headObj = nullptr;
  RagdollCharactorCtrl* headRag = nullptr;
  bool isCamPush = false;
  float speedCamPush = 0.05f;     // share of the gap closed per frame while chasing the head
  float fieldOfView = 60;         // degrees
  MotorMover* motorMover = nullptr;

  void LookLeft() { targetLookAngle = -maxLookAngle; }
  void LookRight() { targetLookAngle = maxLookAngle; }
  void LookForward() { targetLookAngle = 0; }
  void Push();
  void Reset();

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void Step(float dt);

 private:
  void ApplyCamera();
};
