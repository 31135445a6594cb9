// Cost of the road and traffic logic per frame in a two-way run with every pooled vehicle on the
// road, and its heap allocations per frame once warmed up (the alloc hook is linked in).
#include <benchmark/benchmark.h>

#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "world/RunWorld.h"
#include "world/TerrainManager.h"
#include "world/TrafficManager.h"
#include "world/TrafficMover.h"
#include "world/WorldLinks.h"

namespace {

// A bike riding straight down the inner lane, horning now and then.
class BenchBike : public engine::Component, public WorldBike {
 public:
  // The speed is in world units per second, and GetSpeedKmh multiplies it by 2.5, so 80 reads as
  // 200.
  float x = 1.5f, z = 0.f, speed = 80.f;  // 200 km/h
  BenchBike() { executionOrder = -10; }
  void Update() override {
    z += speed * engine::Time::DeltaTime();
    // Integer division turns frames into blocks of 90, one second at the 1/90 s step used below:
    // the horn sounds for frames 0 to 89, is silent from 90 to 449 and sounds again from 450.
    horning = (engine::Time::FrameCount() / 90) % 5 == 0;
  }
  float GetPosX() const override { return x; }
  float GetPosZ() const override { return z; }
  float GetSpeedKmh() const override { return speed * 2.5f; }
  float MaxSpeed() const override { return 100.f; }
  float HalfWidth() const override { return 0.5f; }
  bool IsHorning() const override { return horning; }
  bool IsCrashed() const override { return false; }
  bool IsOnOppositeLane() const override { return false; }
  int LaneId() const override { return 0; }

 private:
  bool horning = false;
};

// Shared body of both benchmarks. The game modes and globals are static, so they are reset before
// the settings are made and again at the end, or one run's settings would leak into the next.
void TrafficFrame(benchmark::State& state, bool withTriggers) {
  engine::Log::SetLevel(engine::LogLevel::Error);
  GameStateManager::RestoreInitialValues();
  Globals::RestoreInitialValues();
  GameStateManager::difficultyMode = DifficultyMode::TwoWay;
  GameStateManager::timeOfDay = TimeOfDay::Night;  // every lamp and ground light in use
  GameStateManager::trafficWarmedUp = true;
  engine::Random::Global().Seed(7);
  engine::Runtime rt;
  engine::PhysicsWorld physics;
  // Without this system the frame holds the road and traffic logic alone, so the difference
  // between the two benchmarks is the cost of the physics step.
  if (withTriggers) rt.AddSystem(&physics);

  engine::GameObject* bikeObj = rt.CreateObject("bike");
  bikeObj->tag = "Motor";
  bikeObj->AddComponent<BenchBike>();
  const RunWorld world = BuildRunWorld(nullptr, Location::Highway, TimeOfDay::Night, true);
  // One frame runs before the pool is counted, so vehicles created during that frame are included
  // in the count.
  rt.Frame(1.f / 90.f);
  TrafficManager& traffic = *world.traffic;
  const int full = static_cast<int>(traffic.trafficVehicles.size());
  // Minimum, maximum and target all become the pool size, which leaves the spawner no lower count
  // to aim for.
  traffic.minNumberOfTrafficVehicles = traffic.maxNumberOfTrafficVehicles = traffic.targetTrafficVehicleCount = full;
  for (int i = 0; i < 90 * 60; ++i) rt.Frame(1.f / 90.f);  // a minute: the road and the pool settle

  const uint64_t allocBefore = engine::AllocStats::Count();
  int64_t frames = 0, active = 0;
  for (auto _ : state) {
    rt.Frame(1.f / 90.f);
    ++frames;
    // Summed per frame because vehicles come and go; the counter reports the mean, not the last
    // value.
    active += traffic.activeTrafficVehicleCount;
  }
  const uint64_t allocs = engine::AllocStats::Count() - allocBefore;
  // With no iterations the divisor becomes 1, so the counters read 0 instead of dividing by zero.
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  state.counters["allocsPerFrame"] = static_cast<double>(allocs) / n;
  state.counters["activeVehicles"] = static_cast<double>(active) / n;
  state.counters["pool"] = full;
  state.counters["hooked"] = engine::AllocStats::Hooked() ? 1 : 0;
  // physics is declared after rt and so is destroyed first; the runtime must let go of it before
  // that happens.
  if (withTriggers) rt.RemoveSystem(&physics);
  GameStateManager::RestoreInitialValues();
  Globals::RestoreInitialValues();
}

void BM_TrafficLogicFrame(benchmark::State& state) { TrafficFrame(state, false); }
void BM_TrafficFrameWithTriggers(benchmark::State& state) { TrafficFrame(state, true); }

}  // namespace

BENCHMARK(BM_TrafficLogicFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficFrameWithTriggers)->Unit(benchmark::kMicrosecond);
