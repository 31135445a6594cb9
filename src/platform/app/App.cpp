#include "platform/app/App.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/app/EngineDemo.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
Options appOptions;
bool quitRequested = false;

bool WriteReport(const std::string& path, Runtime& rt, int64_t frames, double simulated, double wallSeconds) {
  nlohmann::json report;
  report["frames"] = frames;
  report["simulatedSeconds"] = simulated;
  report["scene"] = rt.ActiveSceneName();
  report["seed"] = appOptions.seed;
  rt.ForEachComponent([&](Component& c) { c.WriteReport(report); });
  // Wall-clock figures differ between runs: they stay under one key so that the rest
  // can be compared byte for byte.
  report["timing"]["wallSeconds"] = wallSeconds;
  report["timing"]["msPerFrame"] = frames > 0 ? wallSeconds * 1000.0 / static_cast<double>(frames) : 0.0;
  std::ofstream out(path);
  if (!out) {
    Log::Error("cannot write the report to {}", path);
    return false;
  }
  out << report.dump(2) << '\n';
  return static_cast<bool>(out);
}
}  // namespace

const Options& App::GetOptions() { return appOptions; }
bool App::IsHeadless() { return appOptions.headless; }
bool App::IsDeveloper() { return appOptions.dev; }
void App::RequestQuit() { quitRequested = true; }
bool App::QuitRequested() { return quitRequested; }
void App::SetOptions(const Options& options) { appOptions = options; }

int RunApp(int argc, const char* const* argv, const GameHooks& hooks) {
  appOptions = Options::Parse(argc, argv);
  if (appOptions.help) {
    std::cout << Options::HelpText();
    return 0;
  }
  if (!appOptions.errors.empty()) {
    for (const auto& e : appOptions.errors) std::cerr << "lanesplit: " << e << '\n';
    std::cerr << "try: lanesplit --help\n";
    return 2;
  }
  for (const auto& u : appOptions.unknown) Log::Warn("unknown flag {} (ignored)", u);

  Random::Global().Seed(appOptions.seed);
  Runtime rt;
  RegisterEngineDemo(rt);
  if (hooks.registerGame) hooks.registerGame(rt, appOptions);

  std::string scene = appOptions.scene;
  if (scene.empty() && hooks.defaultScene) scene = hooks.defaultScene(appOptions);
  if (scene.empty()) scene = "engineDemo";
  if (!rt.HasScene(scene)) {
    std::cerr << "lanesplit: no scene named \"" << scene << "\"; scenes:";
    for (const auto& n : rt.SceneNames()) std::cerr << ' ' << n;
    std::cerr << '\n';
    return 2;
  }

  // Headless runs need an end; without one they ride 10 simulated seconds.
  int64_t frameLimit = -1;
  double secondsLimit = -1;
  if (appOptions.frames) frameLimit = *appOptions.frames;
  if (appOptions.seconds) secondsLimit = *appOptions.seconds;
  if (appOptions.headless && frameLimit < 0 && secondsLimit < 0) secondsLimit = 10;

  const auto wallStart = std::chrono::steady_clock::now();
  rt.LoadScene(scene);
  int64_t frames = 0;
  double simulated = 0;
  const float dt = static_cast<float>(appOptions.frameTime);
  while (!quitRequested) {
    if (frameLimit >= 0 && frames >= frameLimit) break;
    if (secondsLimit >= 0 && simulated + 1e-9 >= secondsLimit) break;
    rt.Frame(dt);
    ++frames;
    simulated += static_cast<double>(dt);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  int status = 0;
  if (!appOptions.report.empty() && !WriteReport(appOptions.report, rt, frames, simulated, wall)) status = 1;
  return status;
}

}  // namespace engine
