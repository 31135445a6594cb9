// The engine-sound synthesiser, measured from rendered audio: pitch follows rpm, load changes
// level and timbre, parameters glide, the limiter cuts, and names resolve to characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/runtime/Log.h"

namespace {

using namespace audio_test;
using engine::audio::EngineSound;

using EngineSoundTest = MixerFixture;

// Renders a second of a steady engine after it has settled.
std::vector<float> SteadyEngine(const char* character, float rpm, float load) {
  // Callers render several engines within one test, so each call starts from a re-initialised
  // mixer instead of the state the previous engine left.
  Mixer::Get().Init(true);
  EngineSound e;
  e.Start(character);
  e.SetRpm(rpm);
  e.SetLoad(load);
  // This stretch is thrown away: the controls glide to their targets, and a measurement taken
  // during the glide would mix several pitches and levels.
  RenderSeconds(0.3f);
  return RenderSeconds(1.f);
}

TEST_F(EngineSoundTest, TheFundamentalFollowsTheRpm) {
  // Firing frequency = rpm / 60 × cylinders / 2 for a four-stroke; the big-bang V4 fires in
  // pairs; the electric motor's tone is rpm / 15.
  const struct {
    const char* character;
    // Worked from the formula: Four gives 3000 / 60 × 4 / 2 = 100 Hz and Triple 75 Hz. V4 fires
    // its cylinders in pairs, which halves 100 to 50 Hz, and Electric gives 3000 / 15 = 200 Hz.
    float hzAt3000;
  } cases[] = {{"Single", 25.f}, {"Twin", 50.f}, {"VTwin", 50.f}, {"Triple", 75.f},
               {"Four", 100.f},  {"V4", 50.f},   {"Electric", 200.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    const float low = DominantHz(SteadyEngine(c.character, 3000.f, 1.f), 20.f, 2000.f);
    const float high = DominantHz(SteadyEngine(c.character, 9000.f, 1.f), 20.f, 2000.f);
    // The tolerance scales with the pitch: 1.5 Hz for Single, which is about one spectrum bin, and
    // 12 Hz for Electric.
    EXPECT_NEAR(low, c.hzAt3000, c.hzAt3000 * 0.06f);
    EXPECT_NEAR(high / low, 3.f, 0.1f);
  }
}

TEST_F(EngineSoundTest, PitchMultipliesTheFrequency) {
  Mixer::Get().Init(true);
  EngineSound e;
  e.Start("Four");
  e.SetRpm(3000.f);
  e.SetLoad(1.f);
  e.SetPitch(1.5f);
  RenderSeconds(0.3f);
  // 100 Hz for a Four at 3000 rpm, times 1.5, is 150 Hz.
  EXPECT_NEAR(DominantHz(RenderSeconds(1.f), 20.f, 2000.f), 150.f, 4.f);
}

TEST_F(EngineSoundTest, LoadMakesEveryCharacterLouderAndBrighter) {
  for (std::string_view name : EngineSound::CharacterNames()) {
    const std::string character(name);
    SCOPED_TRACE(character);
    const auto closed = SteadyEngine(character.c_str(), 6000.f, 0.f);
    const auto open = SteadyEngine(character.c_str(), 6000.f, 1.f);
    EXPECT_GT(Rms(open), Rms(closed) * 1.4f);
    EXPECT_GT(CentroidHz(open), CentroidHz(closed));
    EXPECT_LE(Peak(open), 0.75f);   // loud but leaves headroom
    EXPECT_GT(Rms(closed), 0.005f);  // idling is still audible
  }
}

// Largest sample-to-sample step: a click or zipper noise shows up as a jump.
float MaxStep(const std::vector<float>& stereo) {
  float m = 0;
  // The buffer is interleaved, so a stride of two compares each left sample with the previous left
  // one; adjacent elements would measure the difference between channels instead.
  for (size_t i = 2; i < stereo.size(); i += 2) m = std::max(m, std::fabs(stereo[i] - stereo[i - 2]));
  return m;
}

TEST_F(EngineSoundTest, JumpsInTheControlsGlideInsteadOfClicking) {
  Mixer::Get().Init(true);
  EngineSound e;
  e.Start("Four");
  e.SetRpm(9000.f);
  e.SetLoad(1.f);
  // The waveform has steep steps of its own, so the limit for the jump is taken from the same
  // engine at the rpm and load it will jump to.
  const float steady = MaxStep(RenderSeconds(0.5f));
  e.SetVolume(0.f);
  RenderSeconds(0.2f);
  // From silence to full volume, idle to 9000 rpm and closed to open throttle at once.
  e.SetRpm(1000.f);
  e.SetLoad(0.f);
  // Lets the low rpm and closed throttle take hold while the engine is silent, so the next three
  // calls really are jumps.
  RenderSeconds(0.5f);
  e.SetVolume(1.f);
  e.SetRpm(9000.f);
  e.SetLoad(1.f);
  const auto jump = RenderSeconds(0.1f);
  EXPECT_LT(MaxStep(jump), steady * 1.5f);
  EXPECT_LT(Rms(jump, 0.f, 0.002f), Rms(jump, 0.08f, 0.1f) * 0.5f);  // a ramp, not a step
}

TEST_F(EngineSoundTest, TheIgnitionLimiterCutsAudibly) {
  // Splits half a second into fifty 10 ms windows and returns the quietest level divided by the
  // loudest: near 1 for a steady sound, near 0 when parts are cut. A silent buffer gives 0 / 0, a
  // NaN that fails both comparisons below.
  auto windowSpread = [](const std::vector<float>& out) {
    float lo = 1e9f, hi = 0;
    for (int w = 0; w < 50; ++w) {
      const float r = Rms(out, 0.01f * static_cast<float>(w), 0.01f * static_cast<float>(w + 1));
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    return lo / hi;
  };
  Mixer::Get().Init(true);
  EngineSound e;
  e.Start("Four");
  e.SetRpm(10000.f);
  e.SetLoad(1.f);
  // The redline starts 1000 rpm above the engine speed, which gives an uncut reference from the
  // same engine.
  e.SetRedline(11000.f);
  RenderSeconds(0.3f);
  EXPECT_GT(windowSpread(RenderSeconds(0.5f)), 0.6f);
  // The rpm now equals the redline without exceeding it, so the limiter has to act at the limit
  // itself.
  e.SetRedline(10000.f);
  EXPECT_LT(windowSpread(RenderSeconds(0.5f)), 0.35f);
}

TEST_F(EngineSoundTest, StopFadesOutAndFreesTheSlot) {
  EngineSound e;
  ASSERT_TRUE(e.Start("Single"));
  e.SetRpm(4000.f);
  RenderSeconds(0.2f);
  EXPECT_TRUE(e.IsPlaying());
  e.Stop();
  // The engine reports stopped at once, although its fade has still to be rendered.
  EXPECT_FALSE(e.IsPlaying());
  const auto out = RenderSeconds(0.2f);
  EXPECT_GT(Rms(out, 0.f, 0.005f), 0.f);  // a short fade, not a cut
  EXPECT_EQ(Rms(out, 0.1f), 0.f);
  // Calls on a stopped engine do nothing.
  e.SetRpm(5000.f);
  EXPECT_EQ(Rms(RenderSeconds(0.05f)), 0.f);
}

TEST_F(EngineSoundTest, EngineGroupControlsApply) {
  EngineSound e;
  e.Start("V4");
  e.SetLoad(1.f);
  Mixer::Get().SetGroupMute(engine::audio::Group::Engine, true);
  // Skips the first 50 ms, so the level may ramp down after the mute; from then on the output must
  // be exactly zero.
  EXPECT_EQ(Rms(RenderSeconds(0.2f), 0.05f), 0.f);
  Mixer::Get().SetGroupMute(engine::audio::Group::Engine, false);
  EXPECT_GT(Rms(RenderSeconds(0.2f), 0.05f), 0.01f);
  Mixer::Get().StopAll(engine::audio::Group::Engine);
  EXPECT_FALSE(e.IsPlaying());
}

TEST_F(EngineSoundTest, NamesResolveToCharacters) {
  // The part before a separator picks the character, regardless of case. A name whose leading part
  // is unknown or empty, such as "_Twin", falls back to Four.
  const struct {
    const char* eventName;
    const char* character;
    bool known;
  } cases[] = {
      {"Four", "Four", true},     {"twin", "Twin", true},         {"VTwin_Cruiser", "VTwin", true},
      {"V4 Race", "V4", true},    {"electric:city", "Electric", true}, {"Rotary", "Four", false},
      {"", "Four", false},        {"_Twin", "Four", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eventName);
    // Cleared for each row, otherwise the fallback message of an earlier row would still be found
    // for a later, known name.
    engine::Log::ClearRecent();
    EngineSound e;
    // An unknown name must still start, because it plays the fallback character.
    ASSERT_TRUE(e.Start(c.eventName));
    EXPECT_EQ(e.Character(), c.character);
    EXPECT_EQ(EngineSound::IsKnownCharacter(c.eventName), c.known);
    // Compares two booleans, so the message must appear for unknown names and must be absent for
    // known ones.
    EXPECT_EQ(engine::Log::Recent().find("using Four") != std::string::npos, !c.known);
  }
  for (std::string_view name : EngineSound::CharacterNames()) EXPECT_TRUE(EngineSound::IsKnownCharacter(name)) << name;
}

TEST_F(EngineSoundTest, AVariantNameSoundsDifferentFromItsBase) {
  const auto base = SteadyEngine("Twin", 5000.f, 0.7f);
  const auto variant = SteadyEngine("Twin_Scrambler", 5000.f, 0.7f);
  EXPECT_NE(CentroidHz(base), CentroidHz(variant));
  // The variant may change the timbre but not the firing frequency; 2 Hz is little more than one
  // spectrum bin.
  EXPECT_NEAR(DominantHz(base, 20.f, 2000.f), DominantHz(variant, 20.f, 2000.f), 2.f);
}

TEST_F(EngineSoundTest, StopAllOfEventStopsOnlyThatEvent) {
  EngineSound player, police1, police2;
  player.Start("Four_Player");
  police1.Start("Twin_Police");
  police2.Start("Twin_Police");
  EngineSound::StopAllOfEvent("Twin_Police");
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_FALSE(police1.IsPlaying());
  EXPECT_FALSE(police2.IsPlaying());
}

TEST_F(EngineSoundTest, MovingKeepsTheSoundAndStoppingTheOldOneDoesNothing) {
  EngineSound a;
  a.Start("Triple");
  EngineSound b(std::move(a));
  // The slot now belongs to b, so stopping the moved-from object must not reach it.
  a.Stop();
  EXPECT_TRUE(b.IsPlaying());
  EngineSound c;
  c = std::move(b);
  EXPECT_TRUE(c.IsPlaying());
  EXPECT_EQ(c.Character(), "Triple");
}

TEST_F(EngineSoundTest, WhenEverySlotIsTakenStartFails) {
  std::vector<EngineSound> engines(engine::audio::kMaxEngines);
  for (EngineSound& e : engines) EXPECT_TRUE(e.Start("Four"));
  EngineSound extra;
  EXPECT_FALSE(extra.Start("Four"));
  EXPECT_FALSE(extra.IsPlaying());
  engines.front().Stop();
  // Nothing is rendered between the stop and this start, so a stopped engine's slot has to be
  // reusable before its fade has been mixed.
  EXPECT_TRUE(extra.Start("Four"));
}

TEST_F(EngineSoundTest, ABadRpmReadingKeepsTheLastGoodOne) {
  EngineSound e;
  e.Start("Four");
  e.SetRpm(3000.f);
  e.SetLoad(1.f);
  RenderSeconds(0.3f);
  e.SetRpm(std::numeric_limits<float>::quiet_NaN());
  e.SetLoad(std::numeric_limits<float>::infinity());
  e.SetVolume(std::numeric_limits<float>::quiet_NaN());
  e.SetVolume(1.f);
  const auto out = RenderSeconds(1.f);
  for (float s : out) ASSERT_TRUE(std::isfinite(s));
  // 100 Hz belongs to 3000 rpm, the last finite value that was set.
  EXPECT_NEAR(DominantHz(out, 20.f, 2000.f), 100.f, 3.f);
}

}  // namespace
