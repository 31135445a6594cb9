// Moves the menu camera between three preset places (close to the bike in the garage, normal, far),
// with an eased slide that also runs while the game is paused.
#pragma once

#include <glm/vec3.hpp>

#include "platform/runtime/Runtime.h"

class CameraTweener : public engine::Component {
 public:
  enum class Preset { None, Close, Normal, Far };

  glm::vec3 closePosition{0.f, 1.2f, -2.5f};   // local positions, set by the menu scene
  glm::vec3 normalPosition{0.f, 1.6f, -4.5f};
  glm::vec3 farPosition{0.f, 2.2f, -7.f};
  bool toBeMovedToClose = false, toBeMovedToNormal = false, toBeMovedToFar = false;
  float requestDelay = 0;      // seconds
  bool requestBlocksButtons = false;
  bool isInitialied = false;

  void MoveToClose(float delay, bool blockButtons) { Request(Preset::Close, delay, blockButtons); }
  void MoveToNormal(float delay, bool blockButtons) { Request(Preset::Normal, delay, blockButtons); }
  void MoveToFar(float delay, bool blockButtons) { Request(Preset::Far, delay, blockButtons); }

  void Update() override;
  const glm::vec3& PositionOf(Preset preset) const;

 private:
  void Request(Preset preset, float delay, bool blockButtons);
  void Move(Preset preset, float delay, bool blockButtons);
};
