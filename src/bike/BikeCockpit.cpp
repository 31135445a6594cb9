/*
 * Drives the cockpit read-outs from the values held by a MotorMover. Start finds the bike if none
 * was assigned, and LateUpdate then copies its angles, numbers and colour to whichever instruments
 * are present. Numbers go through Show, which swaps shared digit meshes instead of building new
 * ones. The last shown number, bar count and colour are remembered, so unchanged values cost only
 * a comparison.
 */
#include "bike/BikeCockpit.h"

#include <algorithm>

#include "bike/MotorMover.h"
#include "core/GameStateManager.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace {
// Segments a–g of a digit 1 unit tall and 0.55 wide, lying in XY and facing −Z (the rider).
engine::MeshPtr BuildDigit(int value) {
  static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  engine::MeshBuilder b;
  b.SetColor(glm::vec4(1.f));
  const float w = 0.55f, h = 1.f, t = 0.12f, d = 0.01f;
  const glm::vec3 horizontal{w - t, t, d}, vertical{t, h * 0.5f - t, d};
  const glm::vec3 centres[7] = {{0, h, 0},           {w * 0.5f, h * 0.75f, 0}, {w * 0.5f, h * 0.25f, 0},
                                {0, 0, 0},           {-w * 0.5f, h * 0.25f, 0}, {-w * 0.5f, h * 0.75f, 0},
                                {0, h * 0.5f, 0}};
  if (value >= 0 && value <= 9) {
    for (int s = 0; s < 7; ++s) {
      if (!(kSegments[value] & (1 << s))) continue;
      // Bit s of the mask selects centres[s]. Subtracting half the height centres the digit on its
      // origin, so the middle segment lies at y = 0.
      b.Box(centres[s] - glm::vec3(0, h * 0.5f, 0), s == 0 || s == 3 || s == 6 ? horizontal : vertical);
    }
  } else {
    b.Box({0, -h * 0.5f + 0.001f, 0}, {0.001f, 0.001f, 0.001f});  // nothing to see
  }
  return b.Build(value >= 0 && value <= 9 ? "Digit" : "DigitBlank");
}
}  // namespace

const std::array<engine::MeshPtr, 11>& BikeCockpit::DigitMeshes() {
  // The first call builds all eleven meshes; later calls return the same array, so changing one
  // mesh would change every read-out using it.
  static const std::array<engine::MeshPtr, 11> meshes = [] {
    std::array<engine::MeshPtr, 11> m;
    for (int i = 0; i < 11; ++i) m[static_cast<size_t>(i)] = BuildDigit(i);
    return m;
  }();
  return meshes;
}

void BikeCockpit::Start() {
  if (!motorMover) motorMover = Object().GetComponentInChildren<MotorMover>(true);
  // Fallback for a bike that is not below this object: the search restarts from the top of the
  // hierarchy.
  if (!motorMover && Object().Parent()) motorMover = Object().Root()->GetComponentInChildren<MotorMover>(true);
}

void BikeCockpit::Show(Readout& r, int value) {
  if (r.digits.empty() || value == r.shown) return;
  r.shown = value;
  const auto& meshes = DigitMeshes();
  int v = std::max(value, 0);
  // Fills from the last digit backwards: 87 in three places gives 7, then 8, then a blank because
  // v has reached 0. The last place is never blanked, so 0 still shows one zero. Negative values
  // show as 0, and 1234 in three places shows 234.
  for (size_t i = r.digits.size(); i-- > 0;) {
    const bool leading = v == 0 && i + 1 < r.digits.size();
    r.digits[i]->mesh = meshes[leading ? 10 : static_cast<size_t>(v % 10)];
    v /= 10;
  }
}

void BikeCockpit::LateUpdate() {
  const MotorMover* bike = motorMover;
  if (!bike) return;
  // The bike changes its display colour with the time of day and in a tunnel's shade.
  if (displayMaterial && bike->digitalIndicatorColor != shownColor_) {
    shownColor_ = bike->digitalIndicatorColor;
    displayMaterial->SetColor(shownColor_);
  }
  // Turned about the dial's axis: at angle a the tip points along (−sin a, cos a) of the dial face.
  if (speedNeedle) speedNeedle->transform.SetLocalEulerAngles({0.f, 0.f, bike->speedNeedleAngle});
  if (rpmNeedle) rpmNeedle->transform.SetLocalEulerAngles({0.f, 0.f, bike->rpmNeedleAngle});
  Show(speedDigits, bike->digitalSpeed);
  // Dropping the last two digits, 8749 to 8700, means the meshes change only when the hundreds do.
  Show(rpmDigits, bike->digitalRpm / 100 * 100);
  Show(gearDigit, bike->digitalGear);
  if (!rpmBar.empty()) {
    const float fraction = std::clamp(bike->curRpm / bike->MaxEngineRPM, 0.f, 1.f);
    // Adding 0.5 rounds to the nearest segment: with ten segments, 0.44 lights 4 and 0.46 lights
    // 5.
    const int lit = static_cast<int>(fraction * static_cast<float>(rpmBar.size()) + 0.5f);
    // litBar_ starts at -1, which no count can equal, so the first pass sets every segment.
    if (lit != litBar_) {
      litBar_ = lit;
      for (size_t i = 0; i < rpmBar.size(); ++i) rpmBar[i]->visible = static_cast<int>(i) < lit;
    }
  }
}
