// Cost of mixing 10 ms of audio (what one device callback asks for) with 16 effect voices, the
// player's engine and the tunnel reverb, and its heap allocations once warmed up.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/runtime/AllocStats.h"

namespace {

void BM_AudioBuildLibrary(benchmark::State& state) {
  // Start-up cost of synthesising every sound (runs first and once: the library is built only once per process).
  for (auto _ : state) engine::audio::RegisterBuiltInSounds();
}
BENCHMARK(BM_AudioBuildLibrary)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AudioRender10ms(benchmark::State& state) {
  using namespace engine::audio;
  Mixer& m = Mixer::Get();
  m.Init(true);
  RegisterBuiltInSounds();
  const std::string_view loops[] = {sound::kRainLoop, sound::kWindLoop, sound::kMetalScrapeLoop, sound::kRideMusic};
  for (int i = 0; i < 16; ++i) {
    PlayParams p;
    p.loop = true;
    p.volume = 0.05f;
    p.pitch = 0.9f + 0.013f * static_cast<float>(i);  // resampled, as most voices are
    p.pan = -0.8f + 0.1f * static_cast<float>(i);
    m.Play(loops[i % 4], p);
  }
  EngineSound engineSound;
  engineSound.Start("Four");
  engineSound.SetLoad(0.8f);
  m.SetReverb(state.range(0) ? 0.6f : 0.f);

  constexpr int kFrames = kSampleRate / 100;
  std::vector<float> out(2 * kFrames);
  for (int i = 0; i < 100; ++i) m.Render(out.data(), kFrames);  // reverb and smoothing settle

  const uint64_t allocBefore = engine::AllocStats::Count();
  float rpm = 3000.f;
  int64_t blocks = 0;
  for (auto _ : state) {
    rpm = rpm > 11000.f ? 3000.f : rpm + 15.f;
    engineSound.SetRpm(rpm);
    m.Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    ++blocks;
  }
  state.counters["allocsPerBlock"] =
      blocks > 0 ? static_cast<double>(engine::AllocStats::Count() - allocBefore) / static_cast<double>(blocks) : 0.0;
  state.counters["realtimeShare"] = benchmark::Counter(0.01 * static_cast<double>(blocks),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  m.Shutdown();
}
BENCHMARK(BM_AudioRender10ms)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
