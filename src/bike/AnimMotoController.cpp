#include "bike/AnimMotoController.h"

namespace {
constexpr float kMoveSeconds = 0.6f;  // length of a kick or punch
}

void AnimMotoController::Play(Move move, const char* flag) {
  if (isPlayAnim) return;
  isPlayAnim = true;
  lastMove = move;
  if (anim) anim->SetBool(flag, true);
  StartSequence(EndMove(flag));
}

engine::Sequence AnimMotoController::EndMove(const char* flag) {
  co_await engine::WaitSeconds(kMoveSeconds);
  if (anim) anim->SetBool(flag, false);
  isPlayAnim = false;
}

void AnimMotoController::ResetAnim() {
  StopAllSequences();
  isPlayAnim = false;
  if (anim) {
    anim->SetBool("LeftKick", false);
    anim->SetBool("RightKick", false);
    anim->SetBool("IsLeftPunch", false);
    anim->SetBool("IsRightPunch", false);
  }
}
