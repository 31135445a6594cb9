#include "platform/app/App.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include <SDL.h>

#include "platform/app/EngineDemo.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderDemo.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/AllocStats.h"
#include "platform/ui/Font.h"
#include "platform/ui/Localization.h"
#include "platform/ui/TextDraw.h"
#include "platform/ui/UiGallery.h"
#include "platform/ui/UiSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Paths.h"
#include "platform/store/PrefStore.h"

namespace engine {
namespace {
Options appOptions;
bool quitRequested = false;
double perFrameAllocations = -1;  // after warm-up; -1 when the run was too short to tell

bool WriteReport(const std::string& path, Runtime& rt, int64_t frames, double simulated, double wallSeconds) {
  nlohmann::json report;
  report["frames"] = frames;
  report["simulatedSeconds"] = simulated;
  report["scene"] = rt.ActiveSceneName();
  report["seed"] = appOptions.seed;
  rt.ForEachComponent([&](Component& c) { c.WriteReport(report); });
  if (const Renderer* r = Renderer::Instance()) {
    const RenderStats& st = r->Stats();
    report["render"]["drawCalls"] = st.drawCalls;
    report["render"]["triangles"] = st.triangles;
    report["render"]["gpu"] = r->HasGpu();
  }
  if (AllocStats::Hooked() && perFrameAllocations >= 0) {
    report["allocationsPerFrameAfterWarmup"] = perFrameAllocations;
  }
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

  // Log file and save store first: everything after may want to report or read settings.
  // A headless run without --data-dir is a test or a demo: it starts from a fresh save in a
  // temporary folder and never touches the player's own progress.
  std::filesystem::path scratchData;
  if (appOptions.dataDir.empty() && appOptions.headless) {
    std::error_code ec;
    scratchData = std::filesystem::temp_directory_path(ec) /
                  ("lanesplit-headless-" + std::to_string(static_cast<long long>(getpid())));
    appOptions.dataDir = scratchData.string();
  }
  if (!appOptions.dataDir.empty()) paths::SetDataHome(appOptions.dataDir);
  if (paths::EnsureDir(paths::StateHome())) Log::SetFile(paths::StateHome() + "/log.txt");
  if (paths::EnsureDir(paths::DataHome())) {
    PrefStore::Global().Open(PrefStore::DefaultFile());
    if (appOptions.resetSave) {
      Log::Info("--reset-save: starting with a fresh save");
      PrefStore::Global().DeleteAll();
      PrefStore::Global().Flush();
    }
  } else {
    Log::Warn("no usable data directory ({}): progress will not be kept", paths::DataHome());
  }

  Random::Global().Seed(appOptions.seed);
  Runtime rt;
  PhysicsWorld::Install(rt);
  RegisterEngineDemo(rt);
  RegisterRenderDemo(rt);
  ui::RegisterUiGallery(rt);
  // Fonts load at start so a missing font package is reported at once, not on the first label.
  ui::Fonts::Init();
  ui::TextLayout captionLayout;
  SetRenderDemoCaptionHook([&captionLayout](const glm::vec4& panel, bool) {
    ui::LayoutParams lp;
    lp.pixelSize = static_cast<int>(panel.w * 0.2f);
    lp.style = ui::FontStyle::Text;
    glm::vec2 at{panel.x + panel.w * 0.12f, panel.y + panel.w * 0.08f};
    for (const char* line : kRenderDemoCaptions) {
      at.y += ui::DrawText(line, at, lp, {1.f, 1.f, 1.f, 0.95f}, captionLayout).y * 1.1f;
    }
  });
  if (hooks.registerGame) hooks.registerGame(rt, appOptions);

  if (!appOptions.language.empty()) {
    Localization::EnsureLoaded();
    if (!Localization::SetLanguage(appOptions.language)) {
      Log::Warn("--language {}: not a language of the text table; texts stay in English", appOptions.language);
    }
  }

  std::string scene = appOptions.scene;
  if (scene.empty() && hooks.defaultScene) scene = hooks.defaultScene(appOptions);
  if (scene.empty()) scene = "engineDemo";
  if (!rt.HasScene(scene)) {
    std::cerr << "lanesplit: no scene named \"" << scene << "\"; scenes:";
    for (const auto& n : rt.SceneNames()) std::cerr << ' ' << n;
    std::cerr << '\n';
    return 2;
  }

  // A headless run has no window unless it must take a screenshot; then the window is
  // hidden and, with no display, lives on SDL's offscreen driver.
  const bool wantScreenshot = !appOptions.screenshot.empty();
  const bool wantWindow = !appOptions.headless || wantScreenshot;
  if (wantWindow && appOptions.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  Window window;
  if (wantWindow) {
    WindowSettings ws;
    ws.width = appOptions.width;
    ws.height = appOptions.height;
    ws.fullscreen = appOptions.fullscreen;
    ws.vsync = appOptions.vsync && !appOptions.headless;
    ws.hidden = appOptions.headless;
    ws.highDpi = !appOptions.headless;  // screenshots are exactly --size pixels
    if (!window.Create(ws)) {
      if (!appOptions.headless) {
        std::cerr << "lanesplit: cannot open a window (try --headless, or SDL_VIDEODRIVER=offscreen)\n";
        return 1;
      }
      Log::Error("no window for the screenshot; running without a picture");
    }
  }
  // The UI system draws into the 2D list before the renderer flushes it, in the same frame.
  ui::UiSystem uiSystem;
  rt.AddSystem(&uiSystem);
  Renderer& renderer = Renderer::Install(rt, window.IsOpen() ? &window : nullptr);
  renderer.SetScreenSize(appOptions.width, appOptions.height);
  if (appOptions.quality > 0) renderer.SetQuality(appOptions.quality);

  // Input: the SDL back-end only when there is a real window to take events from.
  Input::Reset();
  Input::SetScreenSize({appOptions.width, appOptions.height});
  const bool interactive = window.IsOpen() && !appOptions.headless;
  if (interactive) {
    SdlInput::Init();
    SdlInput::SetWindow(window.Sdl());
    SdlInput::SetAppEventCallbacks([&rt](bool paused) { rt.SendApplicationPause(paused); },
                                   [&rt](bool focused) { rt.SendApplicationFocus(focused); });
  }

  // Sound: a device when interactive; headless runs render the mixer on the main thread.
  audio::Mixer& mixer = audio::Mixer::Get();
  mixer.Init(!interactive);
  audio::RegisterBuiltInSounds();
  if (!appOptions.audioDump.empty() && !mixer.StartDump(appOptions.audioDump)) {
    Log::Error("cannot write the audio dump to {}", appOptions.audioDump);
  }

  // Headless runs need an end; without one they ride 10 simulated seconds.
  int64_t frameLimit = -1;
  double secondsLimit = -1;
  if (appOptions.frames) frameLimit = *appOptions.frames;
  if (appOptions.seconds) secondsLimit = *appOptions.seconds;
  if (appOptions.headless && frameLimit < 0 && secondsLimit < 0) secondsLimit = 10;
  if (!appOptions.headless && wantScreenshot && frameLimit < 0 && secondsLimit < 0) frameLimit = 120;

  const auto wallStart = std::chrono::steady_clock::now();
  auto last = wallStart;
  rt.LoadScene(scene);
  int64_t frames = 0;
  double simulated = 0;
  // Allocation counting starts once the scene has settled (pools built, lists at size).
  constexpr int64_t kWarmupFrames = 120;
  uint64_t allocAtWarm = 0;
  int64_t framesAtWarm = -1;
  const double fixedDt = appOptions.frameTime;
  constexpr double kTargetFrame = 1.0 / 90.0;  // the game asks for 90 fps
  while (!quitRequested && !Input::QuitRequested()) {
    if (frameLimit >= 0 && frames >= frameLimit) break;
    if (secondsLimit >= 0 && simulated + 1e-9 >= secondsLimit) break;
    Input::BeginFrame(appOptions.headless ? static_cast<float>(fixedDt) : -1.f);
    if (interactive) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F11 && !ev.key.repeat) {
          window.ToggleFullscreen();
        }
        SdlInput::HandleEvent(ev);
      }
      const glm::ivec2 size = window.DrawableSize();
      Input::SetScreenSize(size);
    }
    double dt = fixedDt;
    if (!appOptions.headless) {
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    rt.Frame(static_cast<float>(dt));
    ++frames;
    simulated += dt;
    mixer.PumpHeadless(static_cast<float>(dt));  // moves silent or headless sound on, and feeds the dump
    if (frames == kWarmupFrames) {
      allocAtWarm = AllocStats::Count();
      framesAtWarm = frames;
    }
    const bool lastFrame = (frameLimit >= 0 && frames >= frameLimit) ||
                           (secondsLimit >= 0 && simulated + 1e-9 >= secondsLimit);
    if (lastFrame && wantScreenshot) {
      if (!renderer.SaveScreenshot(appOptions.screenshot)) Log::Error("no screenshot written");
    }
    if (interactive) {
      window.Swap();
      if (!appOptions.vsync) {
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
        if (spent < kTargetFrame) SDL_Delay(static_cast<Uint32>((kTargetFrame - spent) * 1000.0));
      }
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  perFrameAllocations = (framesAtWarm > 0 && frames > framesAtWarm)
                            ? static_cast<double>(AllocStats::Count() - allocAtWarm) /
                                  static_cast<double>(frames - framesAtWarm)
                            : -1.0;
  mixer.StopDump();

  int status = 0;
  if (!appOptions.report.empty() && !WriteReport(appOptions.report, rt, frames, simulated, wall)) status = 1;
  if (!PrefStore::Global().Flush()) Log::Warn("the save store could not be written at exit");
  PrefStore::Global().Close();
  if (interactive) SdlInput::Shutdown();
  mixer.Shutdown();
  Renderer::Uninstall();
  rt.RemoveSystem(&uiSystem);
  SetRenderDemoCaptionHook({});
  if (!scratchData.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratchData, ec);
  }
  return status;
}

}  // namespace engine
