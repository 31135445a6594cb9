// The mixer rendered into buffers: levels, fades, voice lifetime, the limiter, the reverb, the
// WAV dump and the device fallback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "AudioTestUtil.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "support/Support.h"

namespace {

using namespace audio_test;
using engine::audio::DumpFormat;
using engine::audio::Group;
using engine::audio::PlayParams;
using engine::audio::VoiceHandle;

constexpr float kToneRms = 0.5f / 1.41421356f;  // the test tone's level at the centre, per channel

PlayParams Looping(Group g = Group::Effects, float volume = 1.f) {
  PlayParams p;
  p.loop = true;
  p.group = g;
  p.volume = volume;
  return p;
}

using MixerTest = MixerFixture;

struct LevelCase {
  const char* name;
  // Receives the handle of the running tone, so a row can change the voice itself or ignore the
  // handle and change the mixer.
  std::function<void(VoiceHandle)> setup;  // run after the tone (Effects group, volume 1) starts
  float expectedRatio;          // measured RMS ÷ the plain tone's RMS
};

TEST_F(MixerTest, VolumesMutesAndMasterScaleTheMeasuredLevel) {
  Mixer& m = Mixer::Get();
  const LevelCase cases[] = {
      {"plain", [](VoiceHandle) {}, 1.f},
      {"voice volume", [&](VoiceHandle v) { m.SetVolume(v, 0.25f); }, 0.25f},
      {"group volume", [&](VoiceHandle) { m.SetGroupVolume(Group::Effects, 0.25f); }, 0.25f},
      {"group mute", [&](VoiceHandle) { m.SetGroupMute(Group::Effects, true); }, 0.f},
      {"other group muted", [&](VoiceHandle) { m.SetGroupMute(Group::Music, true); }, 1.f},
      {"master", [&](VoiceHandle) { m.SetMasterVolume(0.5f); }, 0.5f},
      {"voice, group and master multiply", [&](VoiceHandle v) {
         m.SetVolume(v, 0.5f);
         m.SetGroupVolume(Group::Effects, 0.5f);
         m.SetMasterVolume(0.5f);
       }, 0.125f},
      {"unmuting restores the volume", [&](VoiceHandle) {
         m.SetGroupVolume(Group::Effects, 0.5f);
         // The mute has to be kept apart from the group volume: if muting overwrote the volume,
         // the 0.5 set above would be lost on unmuting.
         m.SetGroupMute(Group::Effects, true);
         m.SetGroupMute(Group::Effects, false);
       }, 0.5f},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Group volumes, mutes and the master volume live in the shared mixer, so without a fresh
    // start one row's settings would scale the next row's tone.
    m.Init(true);
    c.setup(m.Play("test_tone", Looping()));
    const auto out = RenderSeconds(0.3f);
    // The first 0.1 s is left out so that a change can settle. For the row that multiplies three
    // halves, the expected level is 0.354 × 0.125, about 0.044.
    EXPECT_NEAR(Rms(out, 0.1f, 0.3f), kToneRms * c.expectedRatio, 0.01f);
  }
}

TEST_F(MixerTest, PanMovesTheSoundBetweenChannels) {
  PlayParams p = Looping();
  p.pan = -1.f;
  Mixer::Get().Play("test_tone", p);
  const auto out = RenderSeconds(0.2f);
  double left = 0, right = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left += std::fabs(out[i]);
    right += std::fabs(out[i + 1]);
  }
  EXPECT_GT(left, 100 * right);
}

TEST_F(MixerTest, FadesReachTheirLevelInTheStatedTime) {
  Mixer& m = Mixer::Get();
  PlayParams p = Looping();
  p.fadeInSeconds = 0.5f;
  const VoiceHandle v = m.Play("test_tone", p);
  const auto fadeIn = RenderSeconds(0.7f);
  EXPECT_NEAR(Rms(fadeIn, 0.24f, 0.26f), kToneRms * 0.5f, 0.015f);  // linear: half way at half time
  // At 0.45 s the linear gain is 0.9, so a level above 0.95 would mean that the fade finished
  // early.
  EXPECT_LT(Rms(fadeIn, 0.44f, 0.46f), kToneRms * 0.95f);
  EXPECT_NEAR(Rms(fadeIn, 0.5f, 0.7f), kToneRms, 0.01f);

  m.FadeTo(v, 0.2f, 0.3f);
  const auto fadeTo = RenderSeconds(0.5f);
  // Half way from 1 to 0.2 the gain is 1 - 0.8 / 2 = 0.6.
  EXPECT_NEAR(Rms(fadeTo, 0.14f, 0.16f), kToneRms * 0.6f, 0.02f);
  EXPECT_NEAR(Rms(fadeTo, 0.3f, 0.5f), kToneRms * 0.2f, 0.005f);

  m.Stop(v, 0.2f);
  const auto fadeOut = RenderSeconds(0.3f);
  // The fade out starts from the current gain of 0.2, not from full volume, so half way through it
  // is 0.1.
  EXPECT_NEAR(Rms(fadeOut, 0.09f, 0.11f), kToneRms * 0.1f, 0.01f);
  EXPECT_EQ(Rms(fadeOut, 0.2f, 0.3f), 0.f);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST_F(MixerTest, StopEndsAVoiceWithinAMillisecondOrTwo) {
  Mixer& m = Mixer::Get();
  const VoiceHandle v = m.Play("test_tone", Looping());
  RenderSeconds(0.1f);
  EXPECT_TRUE(m.IsPlaying(v));
  m.Stop(v);
  const auto out = RenderSeconds(0.05f);
  EXPECT_EQ(Rms(out, 0.003f), 0.f);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST_F(MixerTest, AFinishedVoicesHandleStaysDeadWhenItsSlotIsReused) {
  Mixer& m = Mixer::Get();
  const VoiceHandle shot = m.Play("test_short");
  EXPECT_TRUE(m.IsPlaying(shot));  // before the mixer has even seen it
  RenderSeconds(0.15f);
  EXPECT_FALSE(m.IsPlaying(shot));

  // Every slot gets a new voice; the old handle must not reach any of them.
  for (int i = 0; i < engine::audio::kMaxVoices; ++i) m.Play("test_tone", Looping(Group::Effects, 0.01f));
  // The slot behind this handle now holds one of the looping tones, so the handle has to be
  // recognised as outdated and both calls ignored.
  m.SetVolume(shot, 0.f);
  m.Stop(shot);
  const auto out = RenderSeconds(0.1f);
  EXPECT_FALSE(m.IsPlaying(shot));
  EXPECT_GT(Rms(out, 0.05f), 0.f);
  EXPECT_FALSE(m.IsPlaying(VoiceHandle{}));
}

TEST_F(MixerTest, AFullPoolReusesTheOldestOneShot) {
  Mixer& m = Mixer::Get();
  // The loop is started first, which makes it the oldest voice of all; the pool must still pass
  // over it and take the oldest one-shot.
  const VoiceHandle loop = m.Play("test_tone", Looping(Group::Effects, 0.01f));
  std::vector<VoiceHandle> shots;
  // Counts from 1 because the loop already holds a slot, so the pool is exactly full after this
  // line.
  for (int i = 1; i < engine::audio::kMaxVoices; ++i) shots.push_back(m.Play("test_tone", PlayParams{.volume = 0.01f}));
  const VoiceHandle extra = m.Play("test_tone", PlayParams{.volume = 0.01f});
  // The tone lasts a full second, so after 10 ms a one-shot that no longer plays was replaced and
  // did not simply finish.
  RenderSeconds(0.01f);
  EXPECT_TRUE(m.IsPlaying(extra));
  EXPECT_TRUE(m.IsPlaying(loop));
  EXPECT_FALSE(m.IsPlaying(shots.front()));
  EXPECT_TRUE(m.IsPlaying(shots.back()));
}

TEST_F(MixerTest, StopAllOfAGroupLeavesTheOthersPlaying) {
  Mixer& m = Mixer::Get();
  const VoiceHandle fx = m.Play("test_tone", Looping(Group::Effects));
  const VoiceHandle music = m.Play("test_tone", Looping(Group::Music));
  m.StopAll(Group::Effects);
  RenderSeconds(0.05f);
  EXPECT_FALSE(m.IsPlaying(fx));
  EXPECT_TRUE(m.IsPlaying(music));
  m.StopAll();
  RenderSeconds(0.05f);
  EXPECT_FALSE(m.IsPlaying(music));
}

TEST_F(MixerTest, AnUnknownSoundLogsOnceAndPlaysNothing) {
  engine::Log::ClearRecent();
  Mixer& m = Mixer::Get();
  EXPECT_FALSE(m.Play("no_such_sound").Valid());
  EXPECT_FALSE(m.Play("no_such_sound").Valid());
  const std::string log = engine::Log::Recent();
  EXPECT_NE(log.find("no_such_sound"), std::string::npos);
  // The first and the last occurrence are at the same position, so the name was logged once for
  // the two attempts.
  EXPECT_EQ(log.find("no_such_sound"), log.rfind("no_such_sound"));
  EXPECT_EQ(Peak(RenderSeconds(0.05f)), 0.f);
}

TEST_F(MixerTest, BadNumbersFallBackToSafeValues) {
  Mixer& m = Mixer::Get();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const VoiceHandle v = m.Play("test_tone", Looping());
  m.SetVolume(v, nan);
  m.SetPitch(v, std::numeric_limits<float>::infinity());
  m.SetPan(v, nan);
  m.SetGroupVolume(Group::Effects, nan);
  m.SetMasterVolume(nan);
  m.SetReverb(nan);
  engine::audio::SoundBuffer broken;
  broken.samples = {0.5f, nan, 3.f, -0.2f};
  m.RegisterSound("test_broken", broken);
  // Samples are cleaned on registration: the NaN becomes 0 and 3.0 is clamped to 1, while valid
  // samples stay as they are.
  EXPECT_EQ(m.Find("test_broken")->samples, (std::vector<float>{0.5f, 0.f, 1.f, -0.2f}));
  const auto out = RenderSeconds(0.2f);
  for (float s : out) ASSERT_TRUE(std::isfinite(s));
  // The full tone level shows that the bad values left the volumes and the pan as they were, where
  // a fallback to zero would have silenced the tone.
  EXPECT_NEAR(Rms(out, 0.1f), kToneRms, 0.01f);
}

TEST_F(MixerTest, TheLimiterKeepsManyLoudVoicesWithinFullScale) {
  Mixer& m = Mixer::Get();
  m.SetMasterVolume(2.f);
  for (int i = 0; i < 40; ++i) {
    PlayParams p = Looping(i % 2 ? Group::Music : Group::Effects, 2.f);
    // Spreads the pitches from 1.00 to 1.39, so the tones drift in and out of phase and the
    // limiter meets a changing sum. The requested levels could add up to 40 × 0.5 × 2 × 2 = 80
    // times full scale.
    p.pitch = 1.f + 0.01f * static_cast<float>(i);
    m.Play("test_tone", p);
  }
  const auto out = RenderSeconds(0.5f);
  EXPECT_LE(Peak(out), 1.f);
  // The lower bound rules out a limiter that stays in range by turning the whole mix far down.
  EXPECT_GT(Peak(out), 0.85f);
}

TEST_F(MixerTest, TheTunnelReverbLeavesATailOnEffectsButNotOnMusic) {
  Mixer& m = Mixer::Get();
  auto tailAfterClick = [&](Group g) {
    m.Play("test_short", PlayParams{.group = g});
    // The sound itself lasts 0.1 s, so whatever is left from 0.2 s on can only be reverb.
    return Rms(RenderSeconds(0.6f), 0.2f, 0.6f);
  };
  EXPECT_EQ(tailAfterClick(Group::Effects), 0.f);
  m.SetReverb(1.f);
  RenderSeconds(1.5f);  // the wet level glides in
  EXPECT_GT(tailAfterClick(Group::Effects), 0.01f);
  RenderSeconds(3.f);   // the tail dies away
  // Not compared with exact zero, because a trace of the earlier effects tail may remain in the
  // reverb.
  EXPECT_LT(tailAfterClick(Group::Music), 1e-4f);
}

TEST_F(MixerTest, PumpingHeadlessCarriesFractionsOfASample) {
  Mixer& m = Mixer::Get();
  for (int i = 0; i < 600; ++i) m.PumpHeadless(1.f / 60.f);
  // 600 steps of 1/60 s are 10 s, or 480000 frames at 48 kHz. If a step came out just below 800
  // frames and its fraction were dropped, the total would be only 479400.
  EXPECT_EQ(m.FramesRendered(), 480000u);
}

TEST_F(MixerTest, SteadyStatePlayingAndMixingDoesNotAllocate) {
  if (!engine::AllocStats::Hooked()) GTEST_SKIP() << "allocation counting is not linked in";
  Mixer& m = Mixer::Get();
  std::vector<float> buffer(2 * 800);
  engine::audio::EngineSound engineSound;
  engineSound.Start("Four");
  auto frame = [&](int i) {
    // One frame renders 800 samples per channel and the sound lasts about six frames, so voices
    // keep starting and ending throughout the measured part.
    const VoiceHandle v = m.Play("test_short", PlayParams{.volume = 0.1f, .pitch = 1.f + 0.001f * static_cast<float>(i)});
    m.SetPan(v, 0.3f);
    m.IsPlaying(v);
    engineSound.SetRpm(3000.f + 10.f * static_cast<float>(i));
    engineSound.SetLoad(0.5f);
    m.SetGroupVolume(Group::Effects, 0.9f);
    m.Render(buffer.data(), 800);
  };
  // Warm-up: buffers that grow once on first use may do so here, before the counting starts.
  for (int i = 0; i < 100; ++i) frame(i);
  const engine::AllocStats::Scope scope;
  for (int i = 0; i < 300; ++i) frame(i);
  EXPECT_EQ(scope.Taken(), 0u);
}

// ---- WAV dump ----

struct WavInfo {
  std::string riff, wave, fmt;
  // The size stored in the RIFF header and the number of bytes actually read, kept apart so that a
  // test can compare them.
  uint32_t riffSize = 0, fileSize = 0;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  uint32_t dataBytes = 0;
  std::vector<char> data;
};

// Reads the whole file, then walks its chunks. A missing file, or one shorter than the 44 bytes of
// a minimal header, yields a result with empty fields, which the callers' expectations then
// reject.
WavInfo ReadWav(const std::string& path) {
  std::vector<char> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  WavInfo w;
  w.fileSize = static_cast<uint32_t>(bytes.size());
  if (bytes.size() < 44) return w;
  auto u32 = [&](size_t at) {
    uint32_t v;
    // Copied because a chunk field need not be aligned for a direct read. WAV numbers are
    // little-endian, so this relies on a little-endian host.
    std::memcpy(&v, &bytes[at], 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, &bytes[at], 2);
    return v;
  };
  w.riff.assign(&bytes[0], 4);
  w.riffSize = u32(4);
  w.wave.assign(&bytes[8], 4);
  // The first chunk follows the 12 bytes of RIFF id, size and WAVE id. The condition makes sure
  // that a full 8-byte chunk header is left before it is read.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(&bytes[at], 4);
    const uint32_t len = u32(at + 4);
    if (id == "fmt ") {
      w.fmt = id;
      w.format = u16(at + 8);
      w.channels = u16(at + 10);
      w.rate = u32(at + 12);
      // Offset 22 skips the byte rate and the block size, which lie between the sample rate and
      // the bit depth.
      w.bits = u16(at + 22);
    } else if (id == "data") {
      w.dataBytes = len;
      // Takes everything up to the end of the file, not just the stated length, so comparing the
      // two sizes reveals a wrong length or trailing bytes.
      w.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), bytes.end());
      break;
    }
    // Chunks are padded to an even size: a length of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + len + (len & 1);
  }
  return w;
}

TEST_F(MixerTest, TheDumpIsAValidWavOfEverythingRendered) {
  testing_support::TempDir dir;
  const struct {
    DumpFormat format;
    uint16_t tag, bits;
  } cases[] = {{DumpFormat::Float32, 3, 32}, {DumpFormat::Pcm16, 1, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Mixer& m = Mixer::Get();
    const std::string path = dir.File("dump" + std::to_string(c.bits) + ".wav");
    ASSERT_TRUE(m.StartDump(path, c.format));
    m.Play("test_short");
    for (int i = 0; i < 15; ++i) m.PumpHeadless(1.f / 60.f);  // 0.25 s
    m.StopDump();
    EXPECT_FALSE(m.IsDumping());

    const WavInfo w = ReadWav(path);
    EXPECT_EQ(w.riff, "RIFF");
    EXPECT_EQ(w.wave, "WAVE");
    // The RIFF size does not count its own 8 bytes of id and length.
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(w.format, c.tag);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 48000u);
    EXPECT_EQ(w.bits, c.bits);
    // 0.25 s is 12000 frames of two channels: 96000 bytes as 32-bit floats, 48000 as 16-bit
    // integers.
    EXPECT_EQ(w.dataBytes, 12000u * 2 * c.bits / 8);
    EXPECT_EQ(w.data.size(), w.dataBytes);
    // If every byte were zero, the file would have the right shape but contain only silence.
    EXPECT_NE(std::count(w.data.begin(), w.data.end(), 0), static_cast<std::ptrdiff_t>(w.data.size()));
  }
}

TEST_F(MixerTest, ADumpThatCannotBeWrittenIsReportedNotFatal) {
  engine::Log::ClearRecent();
  EXPECT_FALSE(Mixer::Get().StartDump("/nonexistent-dir/dump.wav"));
  EXPECT_FALSE(Mixer::Get().IsDumping());
  EXPECT_NE(engine::Log::Recent().find("dump"), std::string::npos);
  // Rendering has to carry on after the failed start, with no dump file to write to.
  Mixer::Get().PumpHeadless(0.1f);
}

// ---- devices ----

class DriverEnv {
 public:
  // Sets SDL's driver choice for the lifetime of the object, so it must be created before the
  // mixer opens a device. The old value is copied into a string because setenv may invalidate the
  // pointer that getenv returned.
  explicit DriverEnv(const char* driver) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    if (old) saved_ = old;
    // Remembers whether the variable existed, since one that was set but empty has to be restored
    // and not removed.
    had_ = old != nullptr;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~DriverEnv() {
    if (had_) setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(MixerTest, WithoutAUsableDeviceItLogsOnceAndRunsSilently) {
  testing_support::TempDir dir;
  DriverEnv env("nosuchdriver");
  engine::Log::ClearRecent();
  Mixer& m = Mixer::Get();
  m.Init(false);
  EXPECT_FALSE(m.HasDevice());
  EXPECT_EQ(CountLines(engine::Log::Recent(), "Audio:"), 1) << engine::Log::Recent();

  ASSERT_TRUE(m.StartDump(dir.File("silent.wav")));
  const VoiceHandle v = m.Play("test_tone", Looping());
  // With no device to pull the mix, pumping has to advance it, and the dump has to receive the
  // result.
  m.PumpHeadless(0.1f);
  m.StopDump();
  EXPECT_TRUE(m.IsPlaying(v));
  const WavInfo w = ReadWav(dir.File("silent.wav"));
  // 0.1 s is 4800 frames of two channels at 4 bytes, so the default dump format is the 32-bit one.
  EXPECT_EQ(w.dataBytes, 4800u * 2 * 4);
  EXPECT_NE(std::count(w.data.begin(), w.data.end(), 0), static_cast<std::ptrdiff_t>(w.data.size()));
}

TEST_F(MixerTest, ARealDeviceThreadPullsTheMixAndFeedsTheDump) {
  testing_support::TempDir dir;
  DriverEnv env("dummy");  // SDL's silent driver still runs a callback thread
  Mixer& m = Mixer::Get();
  m.Init(false);
  if (!m.HasDevice()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  ASSERT_TRUE(m.StartDump(dir.File("device.wav")));
  const VoiceHandle v = m.Play("test_short");
  engine::audio::EngineSound engineSound;
  engineSound.Start("Twin");
  // Wait (bounded) for the callback to have mixed the short sound to its end.
  for (int i = 0; i < 300 && m.IsPlaying(v); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m.PumpHeadless(0.01f);
    // Changes the engine from this thread while SDL's callback thread is mixing it.
    engineSound.SetRpm(4000.f + 10.f * static_cast<float>(i));
  }
  EXPECT_FALSE(m.IsPlaying(v));
  // The count is bumped after each callback's mix, so it may still lag the voice's end a little.
  EXPECT_GT(m.FramesRendered(), 0u);
  m.StopDump();
  const WavInfo w = ReadWav(dir.File("device.wav"));
  // How much the callback rendered depends on timing, so the sizes are checked against each other
  // and not against a fixed number.
  EXPECT_EQ(w.data.size(), w.dataBytes);
  EXPECT_GT(w.dataBytes, 0u);
  // TearDown shuts the mixer down once more, so a second shutdown has to be harmless.
  m.Shutdown();
  EXPECT_FALSE(m.HasDevice());
}

}  // namespace
