// A rider's body animation, for the player's rider and the police riders alike: leaning with the
// steering, kicks and punches to either side, the police baton swings, the reactions to a blow,
// the fall of a beaten police rider, and the exchange of blows through "Attack" trigger volumes.
//
// Left-handed moves are the right-handed clips played on a mirrored model (x scale negated), so
// a rig authors each move once. The clips call ResetAnim when they end (RiderRig does that).
#pragma once

#include <glm/vec3.hpp>

#include "platform/runtime/Animator.h"
#include "platform/runtime/Runtime.h"

namespace engine {
class TriggerVolume;
}
class MotorMover;
class PoliceRiderContact;

class AnimMotoController : public engine::Component {
 public:
  enum class Move {
    None,
    LeftKick,
    RightKick,
    LeftPunch,
    RightPunch,
    LeftPunchHit,
    RightPunchHit,
    LeftBatHit,
    RightBatHit,
    Die
  };

  // After the bike has read this frame's input (0), before the animators pose the rig (50).
  AnimMotoController() { executionOrder = 10; }

  engine::Animator* anim = nullptr;
  engine::GameObject* transMoto = nullptr;  // rolls with the lean, the kicks and the fall
  bool isPlayer = true;
  bool isPlayAnim = false;      // a move is playing; new ones are ignored
  glm::vec3 localScale{1.f};    // of this object before the first frame
  float tilt = 0;               // lean input, −1 … 1
  engine::TriggerVolume* colKick = nullptr;   // tagged "Attack", on only during a kick
  engine::TriggerVolume* colPunch = nullptr;  // tagged "Attack", on only during a punch
  engine::GameObject* objBaton = nullptr;     // shown only during a baton swing
  PoliceRiderContact* aiPolice = nullptr;     // police riders
  MotorMover* motorMover = nullptr;           // the player's rider
  Move lastMove = Move::None;

  static constexpr float kLeanRoll = 10;        // degrees of roll per unit of tilt
  static constexpr float kSwingRoll = 10;       // degrees
  static constexpr float kSwingOutSeconds = 0.4f;
  static constexpr float kSwingBackSeconds = 0.3f;
  static constexpr float kFallRoll = 20;        // degrees
  static constexpr float kFallSeconds = 0.5f;
  // A move whose animator has no clip for it ends on its own after this long, so the rider
  // never stays locked in a move.
  static constexpr float kMoveWithoutClipSeconds = 0.7f;

  // The player's attacks (the bike's Attack chooses one).
  void LeftKick();
  void RightKick();
  void LeftPunch();
  void RightPunch();
  // The police rider's baton swings.
  void LeftBatHit();
  void RightBatHit();
  // Reactions to a blow from the left or from the right.
  void LeftPunchHit();
  void RightPunchHit();
  // Clears the move: flags off, hit volumes off, baton hidden.
  void ResetAnim();
  // A beaten police rider falls toward a side.
  void Die(bool isLeft);
  bool isPolice() const { return !isPlayer; }
  float Tilt() const { return tilt; }
  void SetTilt(float value) { tilt = value; }
  // The rider's roll about the bike's length, degrees (what transMoto was last given).
  float Roll() const { return roll_; }
  bool IsMirrored() const;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Component& other) override;

 private:
  // One row of the move table: how the model is scaled, the roll swing, what the animator plays.
  struct MoveSpec {
    Move move;
    bool mirrored;
    float swingRoll;           // 0: no swing
    const char* state;
    const char* flag;          // bool set on, or null
    bool kick, punch, baton;   // what it switches on
  };
  void Play(const MoveSpec& spec);
  void SetMirrored(bool mirrored);
  void SetRoll(float degrees);
  bool HasHealth() const;
  engine::Sequence RollSwing(float roll);
  engine::Sequence Fall(float roll);
  engine::Sequence EndWithoutClip();

  float roll_ = 0;
  engine::SequenceHandle swing_;
  engine::SequenceHandle fallback_;
};
