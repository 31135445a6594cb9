// The synthesised library: every sound the game names exists, stays within full scale, is
// audible, peaks near -6 dBFS, and every loop joins without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "AudioTestUtil.h"

namespace {

using namespace audio_test;
namespace sound = engine::audio::sound;

// Checks the built-in sounds through the Mixer singleton, where they are registered once for the
// whole suite. The tests then look buffers up by name and measure their samples directly, so
// nothing is played. Because the Mixer is shared with other suites in the same program, its name
// list can also hold their fixtures, which start with "test_" and are exempt from the level and
// seam checks.
class SoundLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::audio::RegisterBuiltInSounds(); }
};

// This list is kept by hand: a new sound constant is covered by the registration test once it is
// added here. Constants that hold several names go through add, and single names go in the loop
// below.
std::vector<std::string_view> NamedSounds() {
  std::vector<std::string_view> names;
  auto add = [&](const auto& list) { names.insert(names.end(), std::begin(list), std::end(list)); };
  add(sound::kCrash);
  add(sound::kImpact);
  add(sound::kTrafficPass);
  add(sound::kCarHorn);
  add(sound::kBusHorn);
  add(sound::kTruckHorn);
  add(sound::kBuy);
  add(sound::kThunder);
  for (std::string_view n :
       {sound::kBikeHorn, sound::kMetalScrapeLoop, sound::kCoin, sound::kCoinCounter, sound::kExplosion, sound::kHit,
        sound::kLevelUp, sound::kFeatureUnlock, sound::kMissionReward, sound::kClockTick, sound::kButtonClick,
        sound::kWheelieEnd, sound::kRainLoop, sound::kWindLoop, sound::kSlotMachine, sound::kSpin, sound::kFinish,
        sound::kHitDamage, sound::kDamageHit, sound::kUnlock, sound::kRocket, sound::kFill, sound::kCountdownBeep,
        sound::kCountdownGo, sound::kMenuMusic, sound::kRideMusic})
    names.push_back(n);
  return names;
}

TEST_F(SoundLibraryTest, EverySoundTheGameNamesIsRegistered) {
  for (std::string_view name : NamedSounds()) EXPECT_TRUE(Mixer::Get().Has(name)) << name;
}

TEST_F(SoundLibraryTest, EverySoundIsWithinFullScaleAudibleAndNormalised) {
  for (const std::string& name : Mixer::Get().SoundNames()) {
    SCOPED_TRACE(name);
    const engine::audio::SoundBuffer* b = Mixer::Get().Find(name);
    ASSERT_NE(b, nullptr);
    // An empty buffer would also make the mean below divide by zero.
    ASSERT_FALSE(b->samples.empty());
    double energy = 0;
    for (float s : b->samples) {
      ASSERT_TRUE(std::isfinite(s));
      ASSERT_LE(std::fabs(s), 1.f);
      energy += static_cast<double>(s) * s;
    }
    if (name.rfind("test_", 0) == 0) continue;  // the other suites' fixtures
    EXPECT_NEAR(Peak(b->samples), 0.5f, 0.02f);  // -6 dBFS
    // Root mean square over the whole buffer, so a lone click at the right peak in long silence
    // would still fail.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(b->samples.size())), 0.01);
  }
}

TEST_F(SoundLibraryTest, LoopsJoinWithoutASeam) {
  for (const std::string& name : Mixer::Get().SoundNames()) {
    const engine::audio::SoundBuffer* b = Mixer::Get().Find(name);
    if (!b->loopable || name.rfind("test_", 0) == 0) continue;
    SCOPED_TRACE(name);
    // The step from the last sample back to the first must look like any other step.
    std::vector<float> steps;
    for (size_t i = 1; i < b->samples.size(); ++i) steps.push_back(std::fabs(b->samples[i] - b->samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 99.9th percentile: with 10000 steps this is index 9990, so the nine largest steps cannot
    // loosen the limit.
    const float typicalLarge = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::fabs(b->samples.front() - b->samples.back()), typicalLarge);
  }
}

TEST_F(SoundLibraryTest, TheMusicLoopsAreAsLongAsAPhrase) {
  for (std::string_view name : {sound::kMenuMusic, sound::kRideMusic}) {
    const engine::audio::SoundBuffer* b = Mixer::Get().Find(name);
    EXPECT_TRUE(b->loopable) << name;
    EXPECT_GE(b->Seconds(), 8.f) << name;
    EXPECT_LE(b->Seconds(), 16.f) << name;
  }
}

TEST_F(SoundLibraryTest, RegisteringAgainKeepsTheSameBuffers) {
  const engine::audio::SoundBuffer* before = Mixer::Get().Find(sound::kCoin);
  engine::audio::RegisterBuiltInSounds();
  // Compares addresses, not contents: a pointer obtained before the second registration must still
  // be the registered buffer.
  EXPECT_EQ(Mixer::Get().Find(sound::kCoin), before);
}

}  // namespace
