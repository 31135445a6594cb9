// The lanesplit executable's main loop: command-line flags, the SDL or headless back-end,
// the frame, screenshots, audio dumps and the run report. The game plugs in through
// GameHooks (its scenes and its default scene); the loop itself knows nothing of the game.
#pragma once

#include <functional>
#include <string>

#include "platform/app/Options.h"

namespace engine {

class Runtime;

struct GameHooks {
  // Registers the game's scenes and applies its own flags.
  std::function<void(Runtime&, const Options&)> registerGame;
  // The scene to start in when --scene is not given ("" = the engine demo).
  std::function<std::string(const Options&)> defaultScene;
};

int RunApp(int argc, const char* const* argv, const GameHooks& hooks);

class App {
 public:
  static const Options& GetOptions();
  static bool IsHeadless();
  static bool IsDeveloper();
  static void RequestQuit();
  static bool QuitRequested();
  // Set by tests or tools that run a runtime without RunApp.
  static void SetOptions(const Options& options);
};

}  // namespace engine
