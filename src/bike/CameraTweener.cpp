/*
 * Slides its object between three preset local positions. Requests made before the first Update
 * are only stored, the last one replacing any earlier one; that Update jumps to the far position
 * and then starts the stored slide. Later requests start theirs at once.
 */
#include "bike/CameraTweener.h"

#include "menu/MenuGlobals.h"
#include "platform/runtime/Tween.h"

const glm::vec3& CameraTweener::PositionOf(Preset preset) const {
  switch (preset) {
    case Preset::Close: return closePosition;
    case Preset::Normal: return normalPosition;
    default: return farPosition;
  }
}

void CameraTweener::Request(Preset preset, float delay, bool blockButtons) {
  if (isInitialied) {
    Move(preset, delay, blockButtons);
    return;
  }
  // Before the first frame: remembered and carried out right after the jump to the far place.
  toBeMovedToClose = preset == Preset::Close;
  toBeMovedToNormal = preset == Preset::Normal;
  toBeMovedToFar = preset == Preset::Far;
  requestDelay = delay;
  requestBlocksButtons = blockButtons;
}

void CameraTweener::Move(Preset preset, float delay, bool blockButtons) {
  if (blockButtons) MenuGlobals::BlockButtons();
  // Drops a slide still under way, so two tweens never pull at the position together. The new one
  // starts from wherever the object is now.
  engine::tween::CancelAll(&Object());
  engine::tween::MoveLocal(&Object(), PositionOf(preset), MenuGlobals::animationDuration)
      .SetEase(engine::Ease::InOutQuad)
      .SetDelay(delay);
}

void CameraTweener::Update() {
  if (isInitialied) return;
  isInitialied = true;
  transform().localPosition = farPosition;
  const Preset pending = toBeMovedToClose ? Preset::Close
                         : toBeMovedToNormal ? Preset::Normal
                         : toBeMovedToFar ? Preset::Far
                                          : Preset::None;
  // Cleared before the move; buttons are blocked only now, when a stored slide really begins.
  toBeMovedToClose = toBeMovedToNormal = toBeMovedToFar = false;
  if (pending != Preset::None) Move(pending, requestDelay, requestBlocksButtons);
}
