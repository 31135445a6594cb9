// The two secret keys the save scrambler uses: one for the primary entry of every saved item and
// one for its control entry. They are build settings (the CMake cache variables
// LANESPLIT_SAVE_KEY_PRIMARY and LANESPLIT_SAVE_KEY_CONTROL, written into a generated header);
// changing either makes saves written with the old keys unreadable (every item then loads as
// its default).
#pragma once

#include <string_view>

#include "SaveKeysConfig.h"  // generated at configure time

namespace save_keys {

inline constexpr std::string_view kPrimary = LANESPLIT_SAVE_KEY_PRIMARY;
inline constexpr std::string_view kControl = LANESPLIT_SAVE_KEY_CONTROL;

// Equal keys would make the control entry a copy of the primary one and defeat the check.
static_assert(kPrimary != kControl, "the primary and control save keys must differ");
static_assert(!kPrimary.empty() && !kControl.empty(), "save keys must not be empty");

}  // namespace save_keys
