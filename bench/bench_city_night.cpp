// The city at night, two-way, with the road full of traffic and the autopilot riding through it:
// one frame of logic (no drawing), one autopilot plan on its own, and whole frames drawn offscreen
// at 1280×720 with their draw calls and triangles.
#include <benchmark/benchmark.h>

#include "BenchWindow.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bike/MotorManager.h"
#include "core/Autopilot.h"
#include "core/Game.h"
#include "core/GameStateManager.h"
#include "platform/app/App.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "world/TrafficManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// The run the headless soak rides: Endless, city, night, two-way, seed 7, with the autopilot.
class CityNight {
 public:
  explicit CityNight(engine::Window* window) {
    engine::Log::SetLevel(engine::LogLevel::Warning);
    engine::Options options;
    options.autopilot = true;
    options.mode = "Endless";
    options.location = "City";
    options.timeOfDay = "Night";
    options.traffic = "two-way";
    options.seed = 7;
    engine::App::SetOptions(options);
    engine::Random::Global().Seed(options.seed);
    rt_ = std::make_unique<engine::Runtime>();
    if (window) {
      engine::Renderer& renderer = engine::Renderer::Install(*rt_, window);
      renderer.SetScreenSize(1280, 720);
    }
    RegisterGame(*rt_, options);
    rt_->LoadScene(DefaultSceneFor(options));
  }
  ~CityNight() {
    engine::Input::Reset();
    rt_.reset();
    if (engine::Renderer::Instance()) engine::Renderer::Uninstall();
    engine::App::SetOptions(engine::Options{});
  }
  CityNight(const CityNight&) = delete;
  CityNight& operator=(const CityNight&) = delete;

  void Frame() {
    engine::Input::BeginFrame(kFrame);
    rt_->Frame(kFrame);
  }

  // Rides until the road holds the spawner's maximum: the target is raised to it at once instead
  // of climbing one vehicle every 20 s.
  void FillTheRoad(const std::function<void()>& frame) {
    for (int i = 0; i < 60 * 20; ++i) frame();  // countdown, speed-up, warm-up of every model
    if (TrafficManager* t = TrafficManager::Instance()) {
      t->targetTrafficVehicleCount = t->maxNumberOfTrafficVehicles;
      t->elapsedTargetTrafficCountChangeTime = -1e9f;  // and kept there
    }
    for (int i = 0; i < 60 * 15; ++i) frame();
  }

  static void Counters(benchmark::State& state) {
    if (const TrafficManager* t = TrafficManager::Instance()) {
      state.counters["activeVehicles"] = t->activeTrafficVehicleCount;
      state.counters["maxVehicles"] = t->maxNumberOfTrafficVehicles;
    }
    state.counters["stillRiding"] = GameStateManager::gameState == GameState::Running ? 1 : 0;
  }

 private:
  std::unique_ptr<engine::Runtime> rt_;
};

void BM_CityNightLogicFrame(benchmark::State& state) {
  CityNight run(nullptr);
  run.FillTheRoad([&] { run.Frame(); });
  const engine::AllocStats::Scope allocs;
  int64_t frames = 0;
  for (auto _ : state) {
    run.Frame();
    ++frames;
  }
  if (engine::AllocStats::Hooked() && frames > 0) {
    state.counters["allocsPerFrame"] = static_cast<double>(allocs.Taken()) / static_cast<double>(frames);
  }
  CityNight::Counters(state);
}
// A fixed stretch of riding, so that every iteration is a frame of the full road (not of a crash).
BENCHMARK(BM_CityNightLogicFrame)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

// The autopilot's share of that frame: one look at the traffic and one plan, on the full road.
void BM_CityNightAutopilotPlan(benchmark::State& state) {
  CityNight run(nullptr);
  run.FillTheRoad([&] { run.Frame(); });
  Autopilot* pilot = engine::Runtime::Current()->FindObjectOfType<Autopilot>();
  if (!pilot) {
    state.SkipWithError("the run has no autopilot");
    return;
  }
  for (auto _ : state) pilot->Update();  // the scene stands still: the same traffic each time
  state.counters["plannedVehicles"] = pilot->planner.VehicleCount();
  CityNight::Counters(state);
}
BENCHMARK(BM_CityNightAutopilotPlan)->Unit(benchmark::kMicrosecond);

// Whole frames drawn on the offscreen window: update, draw, wait for the pixels.
void BM_CityNightRenderFrameGl(benchmark::State& state) {
  engine::Window window;
  if (!OpenBenchWindow(window, state)) return;
  {
    CityNight run(&window);
    engine::Renderer& renderer = *engine::Renderer::Instance();
    auto drawn = [&] {
      run.Frame();
      renderer.WaitForGpu();
      window.Swap();
    };
    run.FillTheRoad(drawn);
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      drawn();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      const auto pick = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
      };
      state.counters["median_ms"] = pick(0.5);
      state.counters["p99_ms"] = pick(0.99);
    }
    state.counters["drawCalls"] = renderer.Stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer.Stats().triangles);
    state.counters["gpu"] = renderer.HasGpu() ? 1 : 0;
    CityNight::Counters(state);
  }
}
BENCHMARK(BM_CityNightRenderFrameGl)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
