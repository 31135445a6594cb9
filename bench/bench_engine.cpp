// Cost of one frame of the engine demo with 1,000 moving objects, and its heap allocations
// per frame once warmed up (the alloc hook is linked into this binary).
#include <benchmark/benchmark.h>

#include "platform/app/EngineDemo.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"

static void BM_EngineDemoFrame(benchmark::State& state) {
  engine::Random::Global().Seed(1);
  engine::Runtime rt;
  engine::RegisterEngineDemo(rt, static_cast<int>(state.range(0)));
  rt.LoadScene("engineDemo");
  for (int i = 0; i < 300; ++i) rt.Frame(1.f / 60.f);  // warm-up: pools and lists reach their size

  const uint64_t allocBefore = engine::AllocStats::Count();
  int64_t frames = 0;
  for (auto _ : state) {
    rt.Frame(1.f / 60.f);
    ++frames;
  }
  const uint64_t allocs = engine::AllocStats::Count() - allocBefore;
  state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  state.counters["hooked"] = engine::AllocStats::Hooked() ? 1 : 0;
  state.counters["objects"] = static_cast<double>(rt.ObjectCount());
}
BENCHMARK(BM_EngineDemoFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
