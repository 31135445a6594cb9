// The game's entry into the app: registers the run scenes and applies the run set-up flags
// (--mode, --location, --time-of-day, --traffic, --bike, --dev, --input) to the run state.
#pragma once

#include <string>

#include "core/Enums.h"
#include "platform/app/Options.h"
#include "platform/runtime/Runtime.h"

// Registers the scenes and applies the flags; the app then loads DefaultSceneFor (or --scene).
void RegisterGame(engine::Runtime& rt, const engine::Options& options);

// The run scene for the flags: "game" + location + "Day" (noon, evening) or "Night".
std::string DefaultSceneFor(const engine::Options& options);

// "game" + location + "Day" / "Night".
std::string RunSceneName(Location location, TimeOfDay timeOfDay);

// Copies the run set-up flags into GameStateManager and Globals; unknown values are logged and
// leave the current value.
void ApplyRunFlags(const engine::Options& options);

// Builds a run scene into the current scene: the run driver (which spawns the bike), the input,
// the camera, the HUD flow, the audio manager and the road. `inputScript` may be empty.
// withTraffic false leaves the road empty (tests of the bike alone).
void BuildRunScene(const std::string& inputScript, bool withTraffic = true);

// The eight run scene names.
const char* const* RunSceneNames();
constexpr int kRunSceneCount = 8;
