// One frame of a run's logic (input, bike, run driver, camera, HUD flow; no drawing) on an Endless
// ride at speed, and the heap allocations such a frame makes once warmed up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bike/BikePrefab.h"
#include "bike/MotorManager.h"
#include "core/Game.h"
#include "core/GameStateManager.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace {

void BM_RunFrame(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  auto rt = std::make_unique<engine::Runtime>();
  MotorManager::EnsureLoaded();
  RegisterBikePrefabs();
  engine::PhysicsWorld::Install(*rt);
  GameStateManager::gameMode = GameMode::Endless;
  // The bike and the run driver alone: traffic has its own benchmarks (bench_traffic, bench_city_night).
  rt->RegisterScene("run", [] { BuildRunScene("", false); });
  rt->LoadScene("run");
  engine::Input::SetVirtualButton("Throttle", true);
  constexpr float kFrame = 1.f / 60.f;
  int64_t frame = 0;
  // A gentle weave across the lane keeps the steering, lean and lane logic busy without touching an edge.
  auto ride = [&] {
    engine::Input::SetVirtualTilt(0.04f * std::sin(static_cast<float>(frame++) * 0.02f));
    engine::Input::BeginFrame(kFrame);
    rt->Frame(kFrame);
  };
  for (int i = 0; i < 600; ++i) ride();  // countdown, speed-up and every first-time allocation
  const uint64_t allocsBefore = engine::AllocStats::Count();
  int64_t frames = 0;
  for (auto _ : state) {
    ride();
    ++frames;
  }
  const uint64_t allocs = engine::AllocStats::Count() - allocsBefore;
  state.counters["allocsPerFrame"] =
      benchmark::Counter(frames > 0 ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0);
  state.counters["allocHooked"] = engine::AllocStats::Hooked() ? 1 : 0;
  state.counters["stillRiding"] = GameStateManager::gameState == GameState::Running ? 1 : 0;
  engine::Input::Reset();
  rt.reset();
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
