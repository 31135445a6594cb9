/*
 * Runs one move at a time: Play sets isPlayAnim, which blocks further moves and the lean in Update
 * until ResetAnim clears it. The clip's end calls ResetAnim, or a timed sequence does when the
 * animator lacks the state. Roll swings and the fall share one sequence handle, so starting either
 * replaces the other. Incoming "Attack" triggers start a hit reaction and pass the blow to the
 * player's bike or the police rider.
 */
#include "bike/AnimMotoController.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "bike/Haptics.h"
#include "bike/MotorMover.h"
#include "bike/PoliceRiderContact.h"
#include "bike/RunLinks.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Time.h"

namespace {
using Move = AnimMotoController::Move;
}  // namespace

// Compares signs with the starting scale, so a model whose own x scale is negative still reads as
// unmirrored.
bool AnimMotoController::IsMirrored() const { return transform().localScale.x * localScale.x < 0.f; }

void AnimMotoController::Start() {
  if (!motorMover && isPlayer) motorMover = Object().Root()->GetComponent<MotorMover>();
  ResetAnim();
  // The unmirrored reference: SetMirrored builds both signs from it, so repeated flips cannot
  // accumulate.
  localScale = transform().localScale;
}

bool AnimMotoController::HasHealth() const { return !aiPolice || aiPolice->RiderHp() > 0; }

void AnimMotoController::Update() {
  if (isPlayer && motorMover) tilt = motorMover->tilt;
  // Die clears isPlayAnim, so for a police rider at zero health only the health check keeps the
  // lean from overwriting the roll of Fall.
  if (!isPlayAnim && (isPlayer || HasHealth())) {
    SetMirrored(tilt < 0.f);
    // Tilt 0.5 gives a roll of −5 degrees; tilt −1 gives +10 on a mirrored model.
    SetRoll(-kLeanRoll * tilt);
  }
  if (anim) anim->SetFloat("Movement", tilt);
}

void AnimMotoController::SetMirrored(bool mirrored) {
  glm::vec3& s = transform().localScale;
  s.x = mirrored ? -localScale.x : localScale.x;
}

void AnimMotoController::SetRoll(float degrees) {
  roll_ = degrees;
  if (transMoto) transMoto->transform.SetLocalEulerAngles({0.f, 0.f, degrees});
}

// ---------------------------------------------------------------- moves

void AnimMotoController::LeftKick() {
  Play({Move::LeftKick, false, -kSwingRoll, "MartialIdle", "LeftKick", true, false, false});
}
void AnimMotoController::RightKick() {
  Play({Move::RightKick, true, kSwingRoll, "MartialIdle", "RightKick", true, false, false});
}
void AnimMotoController::LeftPunch() {
  Play({Move::LeftPunch, false, 0.f, "MartialIdle", "IsLeftPunch", false, true, false});
}
void AnimMotoController::RightPunch() {
  Play({Move::RightPunch, true, 0.f, "MartialIdle", "IsRightPunch", false, true, false});
}
void AnimMotoController::RightPunchHit() {
  Play({Move::RightPunchHit, false, kSwingRoll, "RightPunchHitRect", nullptr, false, false, false});
}
void AnimMotoController::LeftPunchHit() {
  Play({Move::LeftPunchHit, true, -kSwingRoll, "LeftPunchHitRect", nullptr, false, false, false});
}
void AnimMotoController::LeftBatHit() {
  Play({Move::LeftBatHit, true, 0.f, "LeftMeleeCharge", nullptr, false, false, true});
}
void AnimMotoController::RightBatHit() {
  Play({Move::RightBatHit, false, 0.f, "RightMeleeCharge", nullptr, false, false, true});
}

void AnimMotoController::Play(const MoveSpec& spec) {
  if (isPlayAnim) return;
  isPlayAnim = true;
  lastMove = spec.move;
  SetMirrored(spec.mirrored);
  if (spec.kick && colKick) colKick->SetEnabled(true);
  if (spec.punch && colPunch) colPunch->SetEnabled(true);
  if (spec.baton && objBaton) objBaton->SetActive(true);
  if (anim) {
    anim->Play(spec.state);
    if (spec.flag) anim->SetBool(spec.flag, true);
  }
  // Two swings running together would both write the roll each frame.
  StopSequence(swing_);
  if (spec.swingRoll != 0.f) swing_ = StartSequence(RollSwing(spec.swingRoll));
  StopSequence(fallback_);
  // With no such state, no clip end would release the move, so a timer does it after 0.7 s.
  if (!anim || !anim->HasState(spec.state)) fallback_ = StartSequence(EndWithoutClip());
}

void AnimMotoController::ResetAnim() {
  if (anim) {
    anim->SetBool("LeftKick", false);
    anim->SetBool("RightKick", false);
    anim->SetBool("IsLeftPunch", false);
    anim->SetBool("IsRightPunch", false);
  }
  if (colKick) colKick->SetEnabled(false);
  if (colPunch) colPunch->SetEnabled(false);
  if (objBaton) objBaton->SetActive(false);
  isPlayAnim = false;
  StopSequence(fallback_);
}

void AnimMotoController::Die(bool isLeft) {
  // Turns off hit volumes and baton and cancels the fallback timer, in case the rider is beaten in
  // mid-move.
  ResetAnim();
  StopSequence(swing_);
  lastMove = Move::Die;
  if (anim) anim->Play(isLeft ? "Left Melee Death Fall" : "Right Melee Death Fall");
  swing_ = StartSequence(Fall(isLeft ? kFallRoll : -kFallRoll));
}

// Rises linearly, then returns: a roll of 10 passes 5 at 0.2 s, peaks near 0.4 s and is back at 0
// by about 0.7 s.
engine::Sequence AnimMotoController::RollSwing(float roll) {
  float t = 0;
  while (t < kSwingOutSeconds) {
    SetRoll(roll * t / kSwingOutSeconds);
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
  t = 0;
  while (t < kSwingBackSeconds) {
    SetRoll(roll * (1.f - t / kSwingBackSeconds));
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
  SetRoll(0.f);
}

engine::Sequence AnimMotoController::Fall(float roll) {
  // Only the roll changes: the rider keeps the heading and pitch it fell with.
  const glm::vec3 start = transMoto ? transMoto->transform.LocalEulerAngles() : glm::vec3(0.f);
  float t = 0;
  for (;;) {
    // Clamped so that the last write is exactly the full roll, however long the final frame was.
    const float k = std::min(t / kFallSeconds, 1.f);
    roll_ = roll * k;
    if (transMoto) transMoto->transform.SetLocalEulerAngles({start.x, start.y, roll_});
    if (k >= 1.f) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

engine::Sequence AnimMotoController::EndWithoutClip() {
  co_await engine::WaitSeconds(kMoveWithoutClipSeconds);
  // Cleared first, so that ResetAnim's StopSequence does not act on the sequence that is calling
  // it.
  fallback_ = {};
  ResetAnim();
}

// ---------------------------------------------------------------- blows

void AnimMotoController::OnTriggerEnter(engine::Component& other) {
  engine::GameObject& attacker = other.Object();
  if (attacker.tag != "Attack") return;
  if (attacker.Root() == Object().Root()) return;  // this rider's own kick or punch
  // Sides are judged by world x; an equal x counts as a blow from the left. Play ignores the
  // reaction during another move, yet the damage below still lands.
  if (attacker.transform.Position().x > transform().Position().x) {
    RightPunchHit();
  } else {
    LeftPunchHit();
  }
  if (isPlayer) {
    if (motorMover) motorMover->HitDame();
    haptics::Fire(haptics::kStrongPulse);
  } else if (aiPolice && aiPolice->RiderHp() > 0) {
    aiPolice->RiderHitDame();
  }
  runlinks::PlayHitSounds(AudioManager::Instance());
}
