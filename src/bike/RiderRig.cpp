#include "bike/RiderRig.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bike/AnimMotoController.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace {

using engine::Animator;
using engine::GameObject;
using glm::vec3;

float Smooth(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

// 0 → 1 over [0, up], held until `hold`, back to 0 at 1: the shape of every out-and-back move.
float OutAndBack(float t, float up, float hold) {
  if (t < up) return Smooth(t / up);
  if (t < hold) return 1.f;
  return 1.f - Smooth((t - hold) / (1.f - hold));
}

// The rotation that turns +z onto `dir`.
glm::quat FromForward(const vec3& dir) {
  const vec3 f{0.f, 0.f, 1.f};
  const vec3 d = glm::normalize(dir);
  const float c = glm::dot(f, d);
  if (c < -0.9999f) return glm::angleAxis(glm::pi<float>(), vec3(0.f, 1.f, 0.f));
  const vec3 axis = glm::cross(f, d);
  return glm::normalize(glm::quat(1.f + c, axis.x, axis.y, axis.z));
}

void SetVisible(GameObject* o, bool visible) {
  if (o && o->ActiveSelf() != visible) o->SetActive(visible);
}

void SetEuler(GameObject* o, const vec3& euler) {
  if (o) o->transform.SetLocalEulerAngles(euler);
}

Animator::State Clip(float length, std::function<void(float)> clip, bool loop = false) {
  Animator::State s;
  s.length = length;
  s.loop = loop;
  s.clip = std::move(clip);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- body

void RiderRig::Aim(GameObject* limb, const vec3& from, const vec3& to, float meshLength) {
  if (!limb) return;
  const vec3 d = to - from;
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  limb->transform.localPosition = from;
  limb->transform.localRotation = FromForward(d);
  limb->transform.localScale = {1.f, 1.f, len / std::max(meshLength, 1e-3f)};
}

void RiderRig::Start() {
  if (!anim) anim = Object().GetComponent<Animator>();
  if (!controller) controller = Object().GetComponent<AnimMotoController>();
  if (anim) {
    AddStates(*anim, bones, controller);
    anim->Play("Ride");
  }
}

void RiderRig::AddStates(Animator& anim, const RiderBones& b, AnimMotoController* controller) {
  Animator* a = &anim;
  // A first-person rider's grip hands are parts of the bars: its punching arm is only drawn
  // while it is off the bar.
  const bool armOnlyWhenPunching = b.leftGripHand || b.rightGripHand;

  auto rest = [b, armOnlyWhenPunching](float lean) {
    SetEuler(b.body, {0.f, 0.f, -8.f * lean});
    Aim(b.kickLeg, b.hip, b.peg, b.legLength);
    Aim(b.punchArm, b.shoulder, b.grip, b.armLength);
    Aim(b.batonArm, b.shoulder, b.grip * vec3(-1.f, 1.f, 1.f), b.armLength);
    if (armOnlyWhenPunching) SetVisible(b.punchArm, false);
    SetVisible(b.leftGripHand, true);
    SetVisible(b.rightGripHand, true);
  };
  // Which grip hand leaves the bar: the rig's left one, or the right one on a mirrored rig.
  auto punchingGripHand = [b, controller]() {
    return controller && controller->IsMirrored() ? b.rightGripHand : b.leftGripHand;
  };
  auto backToRide = [a, controller] {
    if (controller) controller->ResetAnim();
    a->Play("Ride");
  };

  anim.AddState("Ride", Clip(1.f, [a, rest](float) { rest(a->GetFloat("Movement")); }, true));

  // The attack flags are read as the short wind-up ends.
  Animator::State idle = Clip(0.02f, [a, rest](float) { rest(a->GetFloat("Movement")); });
  idle.onEnd = [a] {
    if (a->GetBool("LeftKick") || a->GetBool("RightKick")) {
      a->Play("Kick");
    } else if (a->GetBool("IsLeftPunch") || a->GetBool("IsRightPunch")) {
      a->Play("Punch");
    } else {
      a->Play("Ride");
    }
  };
  anim.AddState("MartialIdle", std::move(idle));

  Animator::State kick = Clip(RiderClipTimes::kKick, [b](float t) {
    // Out to the side and forward, a short hold at full reach, back to the peg.
    const vec3 reach = b.hip + vec3(-0.44f, -0.22f, 0.8f);
    Aim(b.kickLeg, b.hip, glm::mix(b.peg, reach, OutAndBack(t, 0.35f, 0.6f)), b.legLength);
  });
  kick.onEnd = backToRide;
  anim.AddState("Kick", std::move(kick));

  Animator::State punch = Clip(RiderClipTimes::kPunch, [b, armOnlyWhenPunching, punchingGripHand](float t) {
    const vec3 reach = b.grip + vec3(-0.58f, 0.12f, 0.08f);
    const bool out = t > 0.f && t < 1.f;
    if (armOnlyWhenPunching) {
      SetVisible(b.punchArm, out);
      SetVisible(punchingGripHand(), !out);
    }
    Aim(b.punchArm, b.shoulder, glm::mix(b.grip, reach, OutAndBack(t, 0.4f, 0.55f)), b.armLength);
  });
  punch.onEnd = backToRide;
  anim.AddState("Punch", std::move(punch));

  for (const char* name : {"LeftPunchHitRect", "RightPunchHitRect"}) {
    Animator::State hit = Clip(RiderClipTimes::kHitReaction, [b](float t) {
      // Knocked back in the saddle for a moment.
      SetEuler(b.body, {-12.f * OutAndBack(t, 0.2f, 0.3f), 0.f, 0.f});
    });
    hit.onEnd = backToRide;
    anim.AddState(name, std::move(hit));
  }

  for (const char* name : {"LeftMeleeCharge", "RightMeleeCharge"}) {
    Animator::State swing = Clip(RiderClipTimes::kBatonSwing, [b](float t) {
      // Baton raised behind the head, then brought down across toward the bike beside.
      const vec3 restFist = b.grip * vec3(-1.f, 1.f, 1.f);
      const vec3 raised = b.shoulder + vec3(0.25f, 0.5f, -0.15f);
      const vec3 strike = b.shoulder + vec3(0.8f, -0.25f, 0.35f);
      vec3 fist;
      if (t < 0.45f) {
        fist = glm::mix(restFist, raised, Smooth(t / 0.45f));
      } else if (t < 0.65f) {
        fist = glm::mix(raised, strike, Smooth((t - 0.45f) / 0.2f));
      } else {
        fist = glm::mix(strike, restFist, Smooth((t - 0.65f) / 0.35f));
      }
      Aim(b.batonArm, b.shoulder, fist, b.armLength);
    });
    swing.onEnd = backToRide;
    anim.AddState(name, std::move(swing));
  }

  for (const char* name : {"Left Melee Death Fall", "Right Melee Death Fall"}) {
    anim.AddState(name, Clip(RiderClipTimes::kFall, [b](float t) {
      // Slumped over the tank, arms off the bars; the controller rolls the whole model.
      SetEuler(b.body, {30.f * Smooth(t), 0.f, 0.f});
      const vec3 limp = b.shoulder + vec3(-0.25f, -0.5f, 0.2f);
      Aim(b.punchArm, b.shoulder, glm::mix(b.grip, limp, Smooth(t)), b.armLength);
    }));
  }
}

// ---------------------------------------------------------------- hands

void HandRig::SetTwist(float k) {
  twist_ = std::clamp(k, 0.f, 1.f);
  SetEuler(bones.rightWrist, {-kThrottleTwist * twist_, 0.f, 0.f});
}

void HandRig::Start() {
  const HandBones b = bones;
  if (rightHand) {
    rightHand->AddState("Idle", Clip(1.f, [this](float) { SetTwist(0.f); }));
    rightHand->AddState("ThrottleOpen", Clip(RiderClipTimes::kThrottleOpen, [this](float t) { SetTwist(t); }));
    rightHand->AddState("ThrottleClose",
                        Clip(RiderClipTimes::kThrottleClose, [this](float t) { SetTwist(1.f - t); }));
    rightHand->AddState("Brake", Clip(RiderClipTimes::kBrakeReach, [this, b](float t) {
      // Off the throttle, two fingers out to the lever, the lever drawn in, and back.
      SetTwist(0.f);
      const float reach = OutAndBack(t, 0.3f, 0.65f);
      SetEuler(b.rightFingers, {-kBrakeReach * reach, 0.f, 0.f});
      SetEuler(b.brakeLever, {0.f, kLeverTravel * OutAndBack(t, 0.4f, 0.6f), 0.f});
    }));
    rightHand->Play("Idle", 1.f);
  }
  if (leftHand) {
    leftHand->AddState("Idle", Clip(1.f, [b](float) {
      SetEuler(b.leftFingers, vec3(0.f));
      SetEuler(b.clutchLever, vec3(0.f));
    }));
    leftHand->AddState("Clutch", Clip(RiderClipTimes::kClutchPull, [b](float t) {
      const float pull = OutAndBack(t, 0.35f, 0.5f);
      SetEuler(b.leftFingers, {-kClutchPull * pull, 0.f, 0.f});
      SetEuler(b.clutchLever, {0.f, -kLeverTravel * pull, 0.f});
    }));
    leftHand->Play("Idle", 1.f);
  }
}

void HandRig::Update() {
  if (rightHand) {
    const bool throttle = rightHand->GetBool("throttle");
    if (rightHand->ConsumeTrigger("brake")) {
      rightHand->Play("Brake");
    } else if (rightHand->IsPlaying("Brake")) {
      if (rightHand->NormalizedTime() >= 1.f) rightHand->Play(throttle ? "ThrottleOpen" : "ThrottleClose", throttle ? 0.f : 1.f);
    } else if (throttle != throttle_) {
      // Carry on from the wrist's current angle, so a quick blip never jumps.
      rightHand->Play(throttle ? "ThrottleOpen" : "ThrottleClose", throttle ? twist_ : 1.f - twist_);
    }
    throttle_ = throttle;
  }
  if (leftHand && leftHand->ConsumeTrigger("activateClutch")) leftHand->Play("Clutch");
}

// ---------------------------------------------------------------- the player's rider

namespace {

engine::MaterialPtr RiderMaterial() {
  static const engine::MaterialPtr m = [] {
    auto mat = std::make_shared<engine::Material>("RiderGear", engine::ShaderKind::Lit);
    mat->SetFloat("_Specular", 0.2f);
    return mat;
  }();
  return m;
}

std::vector<glm::vec2> Ring(float r, int sides) {
  std::vector<glm::vec2> p;
  for (int i = 0; i < sides; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// A leg from the hip along +z: trouser, knee armour, boot at the far end.
engine::MeshPtr LegMesh(float length) {
  engine::MeshBuilder b;
  b.SetColor(glm::vec4(0.12f, 0.13f, 0.16f, 1.f));
  b.Extrude(Ring(0.075f, 10), {{0, 0, 0}, {0, 0, length * 0.5f}, {0, 0, length - 0.12f}}, true);
  b.SetColor(glm::vec4(0.55f, 0.56f, 0.6f, 1.f));
  b.Box({0, 0.07f, length * 0.5f}, {0.11f, 0.04f, 0.14f});
  b.SetColor(glm::vec4(0.05f, 0.05f, 0.06f, 1.f));
  b.Box({0, 0.03f, length - 0.05f}, {0.12f, 0.22f, 0.16f});
  b.Box({0, -0.02f, length + 0.03f}, {0.11f, 0.12f, 0.06f});  // the toe
  return b.Build("KickLeg");
}

// An arm from the shoulder along +z: sleeve, then the gloved fist.
engine::MeshPtr ArmMesh(float length, const glm::vec4& sleeve) {
  engine::MeshBuilder b;
  b.SetColor(sleeve);
  b.Extrude(Ring(0.045f, 10), {{0, 0, 0}, {0, 0, length - 0.08f}}, true);
  b.NextSubmesh();  // the glove takes the glove material
  b.SetColor(glm::vec4(1.f));
  b.Sphere({0, 0, length - 0.03f}, 0.05f, 10, 6);
  return b.Build("PunchArm");
}

GameObject* Limb(const char* name, GameObject& parent, const engine::MeshPtr& mesh,
                 std::vector<engine::MaterialPtr> materials) {
  GameObject* pivot = engine::CreateObject(name, &parent);
  pivot->AddComponent<engine::MeshRenderer>(mesh, std::move(materials));
  return pivot;
}

engine::TriggerVolume* AttackVolume(const char* name, GameObject& rider, const vec3& size, const vec3& centre) {
  GameObject* o = engine::CreateObject(name, &rider);
  o->tag = "Attack";
  auto* v = o->AddComponent<engine::TriggerVolume>();
  v->SetBox(size, centre);
  v->SetEnabled(false);
  return v;
}

}  // namespace

AnimMotoController* BuildPlayerRider(GameObject& root, GameObject& transMoto, RiderBones bones,
                                     const engine::MaterialPtr& glove, const engine::MaterialPtr& sleeve) {
  GameObject* rider = engine::CreateObject("Rider", &root);
  auto* controller = rider->AddComponent<AnimMotoController>();
  auto* anim = rider->AddComponent<Animator>();
  controller->anim = anim;
  controller->transMoto = &transMoto;
  controller->isPlayer = true;
  // Blows land on the rider's body, not on the bike's length.
  rider->AddComponent<engine::TriggerVolume>()->SetBox({0.8f, 1.1f, 0.9f}, {0.f, 0.95f, -0.15f});
  // The kick and the punch reach about a bike's width to the side, a little behind and ahead.
  controller->colKick = AttackVolume("KickVolume", *rider, {1.4f, 1.2f, 2.4f}, {-1.1f, 0.6f, -0.4f});
  controller->colPunch = AttackVolume("PunchVolume", *rider, {1.3f, 1.0f, 2.2f}, {-1.0f, 1.0f, -0.4f});

  const engine::MaterialPtr gear = RiderMaterial();
  bones.kickLeg = Limb("KickLeg", *rider, LegMesh(bones.legLength), {gear});
  bones.punchArm = Limb("PunchArm", *rider, ArmMesh(bones.armLength, {0.14f, 0.15f, 0.19f, 1.f}), {sleeve ? sleeve : gear, glove ? glove : gear});
  bones.punchArm->SetActive(false);

  auto* rig = rider->AddComponent<RiderRig>();
  rig->bones = bones;
  rig->anim = anim;
  rig->controller = controller;
  return controller;
}
