// The UI palette and a few shared sizes, so every screen uses the same colours: deep blue-grey
// panels, a hot orange accent for the main action, blue for secondary actions, gold and green for
// the two currencies, and two shades of text.
#pragma once

#include <glm/vec4.hpp>

namespace engine::ui::theme {

constexpr glm::vec4 Rgb(unsigned hex, float a = 1.f) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.f, static_cast<float>((hex >> 8) & 0xFF) / 255.f,
          static_cast<float>(hex & 0xFF) / 255.f, a};
}

inline constexpr glm::vec4 kBackdrop = Rgb(0x0B1220);       // behind everything in menus
inline constexpr glm::vec4 kPanel = Rgb(0x17223A, 0.96f);   // cards and dialogs
inline constexpr glm::vec4 kPanelRaised = Rgb(0x22304D);    // rows and wells inside panels
inline constexpr glm::vec4 kPanelEdge = Rgb(0x33466B);      // thin outlines
inline constexpr glm::vec4 kShadow = Rgb(0x000000, 0.45f);
inline constexpr glm::vec4 kAccent = Rgb(0xFF7A1A);         // the main action
inline constexpr glm::vec4 kAccentDark = Rgb(0xC9520A);
inline constexpr glm::vec4 kSecondary = Rgb(0x2F80ED);
inline constexpr glm::vec4 kSuccess = Rgb(0x27C26C);
inline constexpr glm::vec4 kDanger = Rgb(0xE5484D);
inline constexpr glm::vec4 kGold = Rgb(0xFFC83D);
inline constexpr glm::vec4 kCash = Rgb(0x7CD35B);
inline constexpr glm::vec4 kText = Rgb(0xFFFFFF);
inline constexpr glm::vec4 kTextMuted = Rgb(0x9FB0CC);
inline constexpr glm::vec4 kTrack = Rgb(0x0E1629);          // slider and bar backgrounds
inline constexpr glm::vec4 kDisabled = Rgb(0x5A6478);
inline constexpr glm::vec4 kFocus = Rgb(0xFFE08A);          // the keyboard focus ring

inline constexpr float kButtonHeight = 64.f;   // UI units
inline constexpr float kTitleSize = 44.f;      // font sizes, UI units
inline constexpr float kHeadingSize = 30.f;
inline constexpr float kBodySize = 22.f;
inline constexpr float kSmallSize = 17.f;

}  // namespace engine::ui::theme
