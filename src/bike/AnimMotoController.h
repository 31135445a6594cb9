// The rider's body moves that the bike asks for in the police chase: kicks and punches to either
// side, as animator flags the rider's rig plays.
#pragma once

#include "platform/runtime/Animator.h"
#include "platform/runtime/Runtime.h"

class AnimMotoController : public engine::Component {
 public:
  enum class Move { None, LeftKick, RightKick, LeftPunch, RightPunch };

  engine::Animator* anim = nullptr;
  bool isPlayer = true;
  bool isPlayAnim = false;  // a move is playing; new ones are ignored
  Move lastMove = Move::None;
  float tiltValue = 0;

  void LeftKick() { Play(Move::LeftKick, "LeftKick"); }
  void RightKick() { Play(Move::RightKick, "RightKick"); }
  void LeftPunch() { Play(Move::LeftPunch, "IsLeftPunch"); }
  void RightPunch() { Play(Move::RightPunch, "IsRightPunch"); }
  void ResetAnim();
  bool isPolice() const { return !isPlayer; }

 private:
  void Play(Move move, const char* flag);
  engine::Sequence EndMove(const char* flag);
};
