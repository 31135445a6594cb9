// The live parts of the first-person bike: the instrument needles, the digital speed, rpm and gear
// read-outs, the rpm bar and the display colour. It shows what the bike controller computed in its
// physics step; nothing here allocates while riding.
#pragma once

#include <array>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/Runtime.h"

namespace engine {
class MeshRenderer;
}  // namespace engine
class MotorMover;

class BikeCockpit : public engine::Component {
 public:
  BikeCockpit() { executionOrder = 90; }  // after the bike, before the camera rig

  // A row of seven-segment digits; shows a number right-aligned, blank leading digits.
  struct Readout {
    std::vector<engine::MeshRenderer*> digits;  // most significant first
    int shown = -1;
  };

  engine::GameObject* speedNeedle = nullptr;  // turned about its local z
  engine::GameObject* rpmNeedle = nullptr;
  Readout speedDigits, rpmDigits, gearDigit;
  std::vector<engine::MeshRenderer*> rpmBar;  // lit left to right with the rpm
  engine::MaterialPtr displayMaterial;        // the digits' colour: the bike's display colour
  MotorMover* motorMover = nullptr;

  // The ten digits (and a blank at index 10), shared by every cockpit.
  static const std::array<engine::MeshPtr, 11>& DigitMeshes();

  void Start() override;
  void LateUpdate() override;
  static void Show(Readout& readout, int value);

 private:
  int litBar_ = -1;
  glm::vec4 shownColor_{-1.f};
};
