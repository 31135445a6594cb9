// Listening by numbers to a ride: the engine voice the mixer renders follows the bike's rpm
// through every gear, falls at each shift and never clips.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/RunTestFixture.h"
#include "platform/audio/Audio.h"

namespace {

// Dominant period of a window by autocorrelation, searched between minHz and maxHz.
float FundamentalHz(const std::vector<float>& mono, size_t begin, size_t count, float minHz, float maxHz) {
  // The rate has to match what the mixer renders, since lags in samples are turned into Hz with
  // it.
  constexpr float kRate = 48000.f;
  // A lag is a period in samples, so the highest pitch gives the shortest lag: 100 Hz is a lag of
  // 480.
  const size_t minLag = static_cast<size_t>(kRate / maxHz);
  const size_t maxLag = static_cast<size_t>(kRate / minHz);
  // The mean is taken off first, because a constant offset would add to the score of every lag and
  // hide the differences between them.
  double mean = 0;
  for (size_t i = 0; i < count; ++i) mean += mono[begin + i];
  mean /= static_cast<double>(count);
  double best = -1e30;
  size_t bestLag = 0;
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    double c = 0;
    for (size_t i = 0; i + lag < count; i += 2) c += (mono[begin + i] - mean) * (mono[begin + i + lag] - mean);
    c /= static_cast<double>(count - lag);  // unbiased: long lags are not favoured or punished
    // Of two equal scores the shorter lag stays, as only a higher one replaces it.
    if (c > best) {
      best = c;
      bestLag = lag;
    }
  }
  // Gives 0 when no lag was chosen.
  return bestLag ? kRate / static_cast<float>(bestLag) : 0.f;
}

class RideAudioTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    engine::audio::Mixer::Get().Init(true);
    engine::audio::RegisterBuiltInSounds();
  }
  void TearDown() override {
    // Voices stop while the run still exists; the mixer itself shuts down only after the run is
    // torn down.
    engine::audio::Mixer::Get().StopAll();
    RunTest::TearDown();
    engine::audio::Mixer::Get().Shutdown();
  }
};

}  // namespace

TEST_F(RideAudioTest, EngineFundamentalFollowsRpmThroughTheGears) {
  StartRun(GameMode::Endless);
  engine::Input::SetVirtualButton("Throttle", true);
  auto& mixer = engine::audio::Mixer::Get();

  constexpr int kFramesPerWindow = 6;  // 0.1 s
  // 800 samples at 48 kHz last 1/60 s.
  constexpr int kSamplesPerFrame = 800;
  std::vector<float> stereo(kSamplesPerFrame * 2);
  std::vector<float> mono;
  std::vector<float> rpm, gear;
  float peak = 0;
  // 2400 frames make 400 windows, about 40 seconds of riding.
  for (int frame = 0; frame < 60 * 40; ++frame) {
    engine::Input::BeginFrame(kFrame);
    rt->Frame(kFrame);
    mixer.Render(stereo.data(), kSamplesPerFrame);
    for (int i = 0; i < kSamplesPerFrame; ++i) {
      mono.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
      peak = std::max({peak, std::abs(stereo[2 * i]), std::abs(stereo[2 * i + 1])});
    }
    if (frame % kFramesPerWindow == kFramesPerWindow - 1) {
      // Read on the last frame of a window, so rpm[w] belongs to the sound at that window's end.
      rpm.push_back(bike->GetRpm());
      gear.push_back(static_cast<float>(bike->GetGear()));
    }
  }
  EXPECT_LE(peak, 1.f);
  EXPECT_GT(peak, 0.01f) << "the engine is audible";

  // The catalogue's first bike is a single: one firing every two turns, rpm / 120 Hz.
  const float cylinders = 1.f;
  int checked = 0, matched = 0, shifts = 0, dropsHeard = 0;
  const size_t window = kFramesPerWindow * kSamplesPerFrame;
  // Starts at 2 because the shift check looks back to (w - 1) * window - 2400, which would wrap
  // below zero at w = 1.
  for (size_t w = 2; w < rpm.size(); ++w) {
    // At 6000 rpm this is 100 turns a second and so 50 Hz.
    const float expected = rpm[w] / 60.f * cylinders / 2.f;
    if (expected < 25.f) continue;
    // Listens to the last 50 ms before the rpm reading. The range of 0.6 to 1.6 times the expected
    // pitch leaves out half and double of it, which autocorrelation easily confuses with the true
    // period.
    const float heard = FundamentalHz(mono, (w + 1) * window - 2400, 2400, expected * 0.6f, expected * 1.6f);
    ++checked;
    if (std::abs(heard - expected) < expected * 0.12f) ++matched;
    if (gear[w] > gear[w - 1]) {
      ++shifts;
      // Searched over a fixed range, so that the drop is heard from the sound alone and not
      // suggested by the rpm.
      const float before = FundamentalHz(mono, (w - 1) * window - 2400, 2400, 20.f, 200.f);
      const float after = FundamentalHz(mono, (w + 2) * window - 2400, 2400, 20.f, 200.f);
      if (after < before) ++dropsHeard;
    }
  }
  ASSERT_GT(checked, 100);
  EXPECT_GT(static_cast<float>(matched) / static_cast<float>(checked), 0.8f)
      << matched << " of " << checked << " windows match rpm";
  EXPECT_GE(shifts, 3) << "the bike shifts up through its gears";
  // One shift may go unheard without failing the test.
  EXPECT_GE(dropsHeard, shifts - 1) << "the pitch falls at each up-shift";
}
