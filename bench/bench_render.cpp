// Rendering cost of the render demo: whole frames on the software rasteriser at 1280×720
// (median and 99th percentile), and the renderer's CPU side alone on the null back-end.
#include <benchmark/benchmark.h>

#include "BenchWindow.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/render/RenderDemo.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/AllocStats.h"

namespace {

using namespace engine;

const char* SceneFor(int64_t night) { return night ? "renderDemoNight" : "renderDemo"; }

void Report(benchmark::State& state, std::vector<double>& ms, const Renderer& renderer) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto pick = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  state.counters["median_ms"] = pick(0.5);
  state.counters["p99_ms"] = pick(0.99);
  state.counters["drawCalls"] = renderer.Stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(renderer.Stats().triangles);
  state.counters["particles"] = renderer.Stats().particles;
}

// A frame as the game runs it: update, draw, wait for the pixels.
void BM_RenderDemoFrameGl(benchmark::State& state) {
  Runtime rt;
  RegisterRenderDemo(rt);
  Window window;
  if (!OpenBenchWindow(window, state)) return;
  Renderer& renderer = Renderer::Install(rt, &window);
  rt.LoadScene(SceneFor(state.range(0)));
  // Warm-up: the software rasteriser compiles a shader variant the first time it meets a
  // state (and allocates doing so); later first meetings show in allocsPerFrame.
  for (int i = 0; i < 120; ++i) {
    rt.Frame(1.f / 60.f);
    renderer.WaitForGpu();
    window.Swap();
  }
  std::vector<double> ms;
  ms.reserve(4096);
  const AllocStats::Scope allocs;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rt.Frame(1.f / 60.f);
    renderer.WaitForGpu();
    window.Swap();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (AllocStats::Hooked() && !ms.empty()) {
    state.counters["allocsPerFrame"] = static_cast<double>(allocs.Taken()) / static_cast<double>(ms.size());
  }
  Report(state, ms, renderer);
  Renderer::Uninstall();
}
BENCHMARK(BM_RenderDemoFrameGl)->Arg(0)->Arg(1)->ArgName("night")->Iterations(240)->Unit(benchmark::kMillisecond);

// Gathering, culling, light picking, sorting and batching: the renderer's own CPU time.
void BM_RenderDemoFrameCpu(benchmark::State& state) {
  Runtime rt;
  RegisterRenderDemo(rt);
  Renderer& renderer = Renderer::Install(rt, nullptr);
  renderer.SetScreenSize(1280, 720);
  rt.LoadScene(SceneFor(state.range(0)));
  for (int i = 0; i < 120; ++i) rt.Frame(1.f / 60.f);
  std::vector<double> ms;
  ms.reserve(1 << 16);
  const AllocStats::Scope allocs;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rt.Frame(1.f / 60.f);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
  }
  if (AllocStats::Hooked() && frames > 0) {
    // The timing vector was reserved up front, so what is left is the frame's own.
    state.counters["allocsPerFrame"] = static_cast<double>(allocs.Taken()) / static_cast<double>(frames);
  }
  Report(state, ms, renderer);
  Renderer::Uninstall();
}
BENCHMARK(BM_RenderDemoFrameCpu)->Arg(0)->Arg(1)->ArgName("night")->Unit(benchmark::kMicrosecond);

}  // namespace
