// Command-line flags of the lanesplit executable. Parsing never exits: errors are collected
// so main can print them with the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Options {
  bool help = false;
  bool headless = false;
  bool dev = false;          // developer keys (for example J ends a run)
  std::optional<int64_t> frames;
  std::optional<double> seconds;  // simulated seconds
  double frameTime = 1.0 / 60.0;
  uint64_t seed = 1;
  std::string scene;
  std::string report;
  std::string screenshot;
  std::string audioDump;
  std::string input;         // scripted input file
  std::string dataDir;       // where the store lives
  bool resetSave = false;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int quality = 0;           // 0: the game's own setting
  bool bench = false;
  bool autopilot = false;
  // Run set-up flags, read by the game.
  std::string mode, location, timeOfDay, traffic, language;
  int bike = -1;
  std::vector<std::string> errors;
  std::vector<std::string> unknown;  // left for the game to read

  static Options Parse(int argc, const char* const* argv);
  static std::string HelpText();
};

}  // namespace engine
