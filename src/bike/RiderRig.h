// The rider's animation clips, made in code and played by engine::Animator: the riding pose that
// leans with "Movement", the kick and punch that follow "MartialIdle" when a kick or punch flag is
// on, the reactions to a blow, the baton swing and the fall; and the hands on the bars, which twist
// the throttle, reach for the brake lever and pull the clutch on a shift. The first-person rider of
// the player's bike is built here too; police riders use the same clips on their own figure.
#pragma once

#include <glm/vec3.hpp>

#include "platform/render/Material.h"
#include "platform/runtime/Animator.h"
#include "platform/runtime/Runtime.h"

class AnimMotoController;

// The parts the body clips move; any may be null. Limbs are pivots whose mesh lies along +z, so
// aiming the pivot at a point (and stretching z) places the hand or foot there. Points are in the
// rig object's frame, metres.
struct RiderBones {
  engine::GameObject* body = nullptr;       // rolls with "Movement"; slumps in the fall
  engine::GameObject* kickLeg = nullptr;    // pivot at the hip
  engine::GameObject* punchArm = nullptr;   // pivot at the shoulder
  engine::GameObject* batonArm = nullptr;   // pivot at the shoulder, baton in the fist
  engine::GameObject* leftGripHand = nullptr;   // hidden while that hand is off the bar
  engine::GameObject* rightGripHand = nullptr;
  glm::vec3 hip{-0.18f, 0.78f, -0.25f};
  glm::vec3 shoulder{-0.2f, 1.1f, -0.12f};
  glm::vec3 peg{-0.24f, 0.32f, 0.05f};     // the foot at rest
  glm::vec3 grip{-0.37f, 1.0f, 0.42f};     // the fist on the bar at rest
  float legLength = 0.9f;                  // length of the leg mesh along +z
  float armLength = 0.62f;
};

// Timing of the clips, seconds.
struct RiderClipTimes {
  static constexpr float kKick = 0.6f;
  static constexpr float kPunch = 0.5f;
  static constexpr float kHitReaction = 0.5f;
  static constexpr float kBatonSwing = 0.8f;
  static constexpr float kFall = 1.f;
  static constexpr float kThrottleOpen = 0.12f;
  static constexpr float kThrottleClose = 0.18f;
  static constexpr float kBrakeReach = 0.45f;
  static constexpr float kClutchPull = 0.3f;
};

// Gives a rider's animator its states and keeps the kick and punch following "MartialIdle".
class RiderRig : public engine::Component {
 public:
  RiderBones bones;
  engine::Animator* anim = nullptr;
  AnimMotoController* controller = nullptr;

  // The states are added before the first frame, once the bones are in place.
  void Start() override;

  // The states of every rider, for any animator (police riders call it on theirs).
  static void AddStates(engine::Animator& anim, const RiderBones& bones, AnimMotoController* controller);
  // Points a limb pivot at a target (rig frame) and stretches it to reach.
  static void Aim(engine::GameObject* limb, const glm::vec3& from, const glm::vec3& to, float meshLength);
};

// The parts the hand clips move; any may be null. Wrists turn about the bar (local x).
struct HandBones {
  engine::GameObject* rightWrist = nullptr;    // throttle twist
  engine::GameObject* rightFingers = nullptr;  // reach for the brake lever
  engine::GameObject* brakeLever = nullptr;
  engine::GameObject* leftFingers = nullptr;   // pull the clutch lever
  engine::GameObject* clutchLever = nullptr;
};

// Plays the hand states from the animator parameters the bike sets: "throttle" (bool) and
// "brake" (trigger) on the right hand, "activateClutch" (trigger) on the left.
class HandRig : public engine::Component {
 public:
  HandRig() { executionOrder = 45; }  // after the bike sets the parameters, before the animators

  HandBones bones;
  engine::Animator* rightHand = nullptr;
  engine::Animator* leftHand = nullptr;

  static constexpr float kThrottleTwist = 28;  // degrees the wrist rolls back at full throttle
  static constexpr float kBrakeReach = 55;     // degrees the fingers open toward the lever
  static constexpr float kClutchPull = 60;     // degrees the fingers close on the lever
  static constexpr float kLeverTravel = 18;    // degrees a lever swings toward its grip

  void Start() override;
  void Update() override;
  // Current twist of the throttle hand, 0 (closed) … 1 (open).
  float Twist() const { return twist_; }

 private:
  void SetTwist(float k);
  bool throttle_ = false;
  float twist_ = 0;
};

// The player's first-person rider under the bike's root: the rig object with its controller,
// animator and contact volume, the kick leg and punch arm (out of sight until used) and the
// kick and punch volumes. `bones` brings the grip hands on the bars and the rest points (bike
// frame); transMoto is the part that rolls with the lean.
AnimMotoController* BuildPlayerRider(engine::GameObject& root, engine::GameObject& transMoto, RiderBones bones,
                                     const engine::MaterialPtr& glove, const engine::MaterialPtr& sleeve);
