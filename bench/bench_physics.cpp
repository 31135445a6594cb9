// One physics step on a stretch of road: volumes strung along 4 km of +Z (road pieces, cash,
// traffic, police), a tenth of them driving, and a few rigid bodies tumbling. Reports the
// overlapping pairs and the heap allocations per step (which should be zero).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace {

constexpr float kRoadLength = 4000.f;  // m

struct Road {
  engine::Runtime rt;
  engine::PhysicsWorld world;
  std::vector<engine::GameObject*> moving;
  std::vector<float> speeds;  // m/s along +Z

  Road(int volumes, int movingCount, int bodies) {
    rt.AddSystem(&world);
    std::mt19937 rng(42);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < volumes; ++i) {
      engine::GameObject* o = rt.CreateObject("v");
      o->transform.localPosition = {uniform(-6, 6), 0.5f, kRoadLength * static_cast<float>(i) / volumes};
      o->layer = static_cast<uint32_t>(i % 4);
      auto* v = o->AddComponent<engine::TriggerVolume>();
      if (i % 3 == 0) {
        v->SetSphere(uniform(0.3f, 1.5f));
      } else {
        v->SetBox({uniform(1.5f, 2.5f), 1.5f, uniform(2, 12)});
      }
      if (i < movingCount) {
        moving.push_back(o);
        speeds.push_back(uniform(10, 40));
      }
    }
    for (int i = 0; i < bodies; ++i) {
      auto* b = rt.CreateObject("head")->AddComponent<engine::RigidBody>();
      b->transform().localPosition = {0, 2, uniform(0, kRoadLength)};
      b->bounce = 0.9f;  // keeps them hopping rather than asleep
    }
  }

  void Step() {
    const float dt = engine::Time::kFixedDeltaTime;
    for (size_t i = 0; i < moving.size(); ++i) {
      glm::vec3& p = moving[i]->transform.localPosition;
      p.z += speeds[i] * dt;
      if (p.z > kRoadLength) p.z -= kRoadLength;  // the pool recycles it to the far end
    }
    world.FixedStep();
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  Road road(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 10);
  for (int i = 0; i < 200; ++i) road.Step();  // warm the buffers up
  const engine::AllocStats::Scope allocs;
  for (auto _ : state) road.Step();
  state.counters["pairs"] = static_cast<double>(road.world.OverlapCount());
  state.counters["allocs_per_step"] =
      benchmark::Counter(static_cast<double>(allocs.Taken()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Args({400, 40})->Args({1600, 160})->Unit(benchmark::kMicrosecond);

// A one-off query (the crossroad asking what is on it): it reads every volume afresh.
void BM_OverlapSphere(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  Road road(400, 40, 0);
  road.Step();
  std::vector<engine::TriggerVolume*> out;
  out.reserve(64);
  float z = 0;
  for (auto _ : state) {
    z = z > kRoadLength ? 0.f : z + 7.f;
    benchmark::DoNotOptimize(road.world.OverlapSphere({0, 0.5f, z}, 5.f, out));
  }
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

}  // namespace
