// The audio manager: volumes and mutes over every source, the clock tick's own level, fades on the
// pause-safe clock, video silencing, the loops that must not restart, the buy sources in turn, the
// random variants, the engine-sound table, and one manager for the whole process.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <string_view>

#include "audio/AudioManager.h"
#include "bike/MotorManager.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Time.h"
#include "support/Support.h"

namespace {

using engine::audio::Mixer;

// Interleaved stereo, `seconds` long, from the headless mixer.
std::vector<float> Render(float seconds) {
  // Rounded rather than truncated, so a product that falls just below a whole number in float does
  // not lose a frame. The buffer then holds two samples per frame, left and right.
  const int frames = static_cast<int>(std::lround(seconds * engine::audio::kSampleRate));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  Mixer::Get().Render(out.data(), frames);
  return out;
}

// Sums in double so that many tiny squares are not lost in float, and gives 0 for an empty buffer
// instead of dividing by zero.
float Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float v : samples) sum += static_cast<double>(v) * v;
  return samples.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The runtime is a member, so it already exists when the manager is created here. The fixed seed
  // makes the random variants and pitches come out the same on each run.
  void SetUp() override {
    engine::Time::Reset();
    Mixer::Get().Init(true);
    engine::Random::Global().Seed(1234);
    audio = &AudioManager::GetOrCreate();
  }
  // Tests here change the time scale, which is global and would otherwise carry over into the next
  // test.
  void TearDown() override { engine::Time::Reset(); }

  void Frames(int n, float seconds = 1.f / 60.f) { testing_support::Step(rt, n, seconds); }

  engine::Runtime rt;
  AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, EverySourceGetsItsBaseVolumeTimesItsListsMaster) {
  audio->SetSfxVolume(0.5f);
  audio->SetMusicVolume(0.4f);
  // The expected values are base × master. With effects at 0.5 the bases are 0.4 for the scrape,
  // 0.5 for the click, 0.7 and 0.6 for the crashes, 0.8 for buying and 1 for the impact and the
  // fill.
  const struct {
    const char* name;
    const AudioSource& source;
    float expected;
  } cases[] = {
      {"scrape loop", audio->metalScrapeLoopSource, 0.2f},
      {"button click", audio->buttonClickSource, 0.25f},
      {"first crash", audio->carCrash1Source, 0.35f},
      {"other crash", audio->carCrash3Source, 0.3f},
      {"buy", audio->buySourceList[1], 0.4f},
      {"impact", audio->carImpact2Source, 0.5f},
      {"fill (registered after the music)", audio->fillSource, 0.5f},
      {"menu music", audio->menuMusicSource, 0.4f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.source.volume, c.expected) << c.name;

  // The menu music has a further factor of its own: base 1 × music 0.4 × menu 0.5 = 0.2.
  audio->SetMenuMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(audio->menuMusicSource.volume, 0.2f);
  EXPECT_FLOAT_EQ(audio->MenuMusicVolume(), 0.5f);
}

// The refused value must leave the earlier 0.3 in place, while 1.7 becomes 1 and -2 becomes 0. The
// scrape loop ending at 0.4, its base level, shows that the clamped volume reached the sources and
// not just the setting.
TEST_F(AudioManagerTest, AVolumeOutsideTheRangeIsClampedAndNotANumberIsRefused) {
  audio->SetSfxVolume(0.3f);
  audio->SetSfxVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(audio->sfxVolume, 0.3f);
  audio->SetSfxVolume(1.7f);
  EXPECT_FLOAT_EQ(audio->sfxVolume, 1.f);
  audio->SetMusicVolume(-2.f);
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.f);
  EXPECT_FLOAT_EQ(audio->metalScrapeLoopSource.volume, 0.4f);
}

// The clock tick takes in the mute and the effects volume only at the moment SetClockTickVolume is
// called. So it stays at 0.5 when the effects are muted, drops to 0 at the next call, and stays at
// 0 after unmuting until it is set once more.
TEST_F(AudioManagerTest, MutingEffectsSilencesEveryEffectButNotTheClockTickOrTheMusic) {
  audio->SetSfxVolume(0.5f);
  audio->SetClockTickVolume(1.f);
  audio->SetSfxMute(true);
  for (const RegisteredSource& r : audio->sfxList) EXPECT_EQ(r.source->AudibleVolume(), 0.f) << r.source->clip;
  EXPECT_GT(audio->menuMusicSource.AudibleVolume(), 0.f);
  EXPECT_FLOAT_EQ(audio->clockTickSource.AudibleVolume(), 0.5f);  // only SetClockTickVolume changes it

  audio->SetClockTickVolume(0.8f);
  EXPECT_EQ(audio->clockTickSource.AudibleVolume(), 0.f);
  audio->SetSfxMute(false);
  EXPECT_EQ(audio->clockTickSource.AudibleVolume(), 0.f);
  audio->SetClockTickVolume(0.8f);
  EXPECT_FLOAT_EQ(audio->clockTickSource.AudibleVolume(), 0.4f);  // 0.5 × 0.8 × clockTickVolume 1
  for (const RegisteredSource& r : audio->sfxList) EXPECT_GT(r.source->AudibleVolume(), 0.f) << r.source->clip;
}

// The rain is started while muted and is not started again, so sound in the last render proves
// that a muted source keeps running silently instead of being skipped.
TEST_F(AudioManagerTest, AMutedEffectRendersSilenceAndUnmutingItMidwayBringsItBack) {
  audio->SetSfxMute(true);
  audio->PlayRain();
  EXPECT_LT(Rms(Render(0.3f)), 1e-5f);
  audio->SetSfxMute(false);
  Render(0.05f);  // the mixer glides to the new level
  EXPECT_GT(Rms(Render(0.3f)), 0.01f);
}

// All four mute combinations are tried because the manager has to remember the two mutes
// separately. If the second start notice saved the state again, it would record both as muted, and
// ending the video would leave the game silent.
TEST_F(AudioManagerTest, AVideoGivesBackExactlyWhatItSilenced) {
  const struct {
    bool musicMutedBefore, sfxMutedBefore;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "music muted " << c.musicMutedBefore << ", effects muted " << c.sfxMutedBefore);
    audio->SetMusicMute(c.musicMutedBefore);
    audio->SetSfxMute(c.sfxMutedBefore);
    audio->OnVideoStarted();
    EXPECT_TRUE(audio->musicMute);
    EXPECT_TRUE(audio->sfxMute);
    audio->OnVideoStarted();  // a second notice of the same video changes nothing
    audio->OnVideoEnded();
    EXPECT_EQ(audio->musicMute, c.musicMutedBefore);
    EXPECT_EQ(audio->sfxMute, c.sfxMutedBefore);
    EXPECT_EQ(audio->menuMusicSource.mute, c.musicMutedBefore);
    EXPECT_EQ(audio->buttonClickSource.mute, c.sfxMutedBefore);
    audio->OnVideoEnded();  // no video: nothing to give back
    EXPECT_EQ(audio->musicMute, c.musicMutedBefore);
    EXPECT_EQ(audio->sfxMute, c.sfxMutedBefore);
  }
}

// The play call is repeated each frame for 2 s, as riding along a wall would do. An unchanged
// voice handle and a start count of 1 show that the later calls left the loop alone; the quietest
// frame would expose a gap.
TEST_F(AudioManagerTest, ScrapingEveryFrameKeepsOneUnbrokenLoop) {
  audio->PlayMetalScrapeLoop();
  const engine::audio::VoiceHandle first = audio->metalScrapeLoopSource.Voice();
  float quietest = 1.f;
  for (int frame = 0; frame < 120; ++frame) {
    audio->PlayMetalScrapeLoop();
    quietest = std::min(quietest, Rms(Render(1.f / 60.f)));
  }
  EXPECT_EQ(audio->metalScrapeLoopSource.StartCount(), 1);
  EXPECT_EQ(audio->metalScrapeLoopSource.Voice(), first);
  EXPECT_TRUE(audio->IsMetalScrapeLoopPlaying());
  EXPECT_GT(quietest, 0.005f);  // no frame without scraping

  // The end is checked after 0.2 s of rendering, so the test does not demand that the voice dies
  // at once. The next play must then count as a real second start.
  audio->StopMetalScrapeLoop();
  Render(0.2f);
  EXPECT_FALSE(audio->IsMetalScrapeLoopPlaying());
  audio->StopMetalScrapeLoop();  // not playing: nothing to stop
  audio->PlayMetalScrapeLoop();
  EXPECT_EQ(audio->metalScrapeLoopSource.StartCount(), 2);
}

// The size is asserted first because both entries are indexed below. Two purchases step the index
// 0, 1 and back to 0, so the third one restarts the first source while the second keeps its single
// start.
TEST_F(AudioManagerTest, QuickPurchasesPlayOnTheBuySourcesInTurn) {
  ASSERT_EQ(audio->buySourceList.size(), 2u);
  audio->PlayBuy();
  audio->PlayBuy();
  const AudioSource& a = audio->buySourceList[0];
  const AudioSource& b = audio->buySourceList[1];
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_NE(a.Voice(), b.Voice());
  EXPECT_EQ(audio->buySourceIndex, 0);
  audio->PlayBuy();  // back to the first
  EXPECT_EQ(a.StartCount(), 2);
  EXPECT_EQ(b.StartCount(), 1);
}

TEST_F(AudioManagerTest, VariantsAreDrawnAmongTheirOwnSourcesOnly) {
  const struct {
    const char* name;
    void (*play)(AudioManager&);  // a plain function: GCC 12's sanitizers trip over member pointers in tables
    std::vector<const AudioSource*> sources;
  } cases[] = {
      {"crash", [](AudioManager& a) { a.PlayCarCrash(); },
       {&audio->carCrash1Source, &audio->carCrash2Source, &audio->carCrash3Source, &audio->carCrash4Source}},
      {"impact", [](AudioManager& a) { a.PlayCarImpact(); },
       {&audio->carImpact1Source, &audio->carImpact2Source, &audio->carImpact3Source}},
      {"traffic pass", [](AudioManager& a) { a.PlayTrafficPass(); },
       {&audio->trafficPass1Source, &audio->trafficPass2Source, &audio->trafficPass3Source}},
      {"bus horn", [](AudioManager& a) { a.PlayBusHorn(); }, {&audio->busHorn1Source, &audio->busHorn2Source}},
      {"thunder", [](AudioManager& a) { a.PlayThunder(); }, {&audio->thunder1Source, &audio->thunder2Source, &audio->thunder3Source}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The total over the whole effects list is taken before and after, because the cases run on
    // one manager and earlier ones have already added starts. The variants' own counts need no
    // such baseline, as each group belongs to one case only.
    int before = 0;
    for (const RegisteredSource& r : audio->sfxList) before += r.source->StartCount();
    for (int i = 0; i < 100; ++i) c.play(*audio);
    int ours = 0;
    for (const AudioSource* s : c.sources) {
      EXPECT_GT(s->StartCount(), 0) << s->clip;
      ours += s->StartCount();
    }
    int after = 0;
    for (const RegisteredSource& r : audio->sfxList) after += r.source->StartCount();
    EXPECT_EQ(ours, 100);
    EXPECT_EQ(after - before, 100);  // nothing else started
  }
}

// More than 40 different pitches in 50 plays rules out a fixed pitch or a choice among a few
// steps; the bounds are 1 ± 0.3.
TEST_F(AudioManagerTest, TheHitPlaysAtARandomPitchWithinItsRange) {
  std::set<float> pitches;
  for (int i = 0; i < 50; ++i) {
    audio->PlayHit();
    EXPECT_GE(audio->hitSource.pitch, 0.7f);
    EXPECT_LE(audio->hitSource.pitch, 1.3f);
    pitches.insert(audio->hitSource.pitch);
  }
  EXPECT_GT(pitches.size(), 40u);
}

TEST_F(AudioManagerTest, FadesReachTheirLevelInTheStatedTime) {
  audio->SetSfxVolume(0.7f);
  audio->SetMusicVolume(0.7f);
  // 2.5 levels per second: 0.7 takes 0.28 s, i.e. 17 frames of 1/60 s; while paused the real
  // frame counts, but at most 0.1 s of it.
  const struct {
    const char* name;
    void (*fade)(AudioManager&);
    float timeScale, frameSeconds;
    int framesShort, framesEnough;
    float sfxEnd, musicEnd;
  } cases[] = {
      {"fade in", [](AudioManager& a) { a.FadeIn(); }, 1.f, 1.f / 60.f, 16, 17, 0.7f, 0.7f},
      {"fade in while paused, long real frames", [](AudioManager& a) { a.FadeIn(); }, engine::Time::kPausedScale, 0.5f, 2, 3, 0.7f,
       0.7f},
      {"fade out", [](AudioManager& a) { a.FadeOut(); }, 1.f, 1.f / 60.f, 16, 17, 0.f, 0.f},
      {"effects only", [](AudioManager& a) { a.FadeOutOnlySfx(); }, 1.f, 1.f / 60.f, 16, 17, 0.f, 0.7f},
      {"music only", [](AudioManager& a) { a.FadeInOnlyMusic(); }, 1.f, 1.f / 60.f, 16, 17, 0.7f, 0.7f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Time::SetTimeScale(c.timeScale);
    c.fade(*audio);
    Frames(c.framesShort, c.frameSeconds);
    // Here the effects stay at 0.7 throughout, so only the music level can show that the fade is
    // still under way.
    if (std::string_view(c.name) == "music only") {
      EXPECT_NE(audio->fadingMusicVolume, c.musicEnd);
    } else {
      EXPECT_NE(audio->fadingSfxVolume, c.sfxEnd);
    }
    Frames(c.framesEnough - c.framesShort, c.frameSeconds);
    EXPECT_FLOAT_EQ(audio->fadingSfxVolume, c.sfxEnd);
    EXPECT_FLOAT_EQ(audio->fadingMusicVolume, c.musicEnd);
    EXPECT_FLOAT_EQ(audio->buttonClickSource.volume, 0.5f * c.sfxEnd);
    EXPECT_FLOAT_EQ(audio->sfxVolume, 0.7f);  // a fade never touches the settings
    // Puts both lists back at 0.7 at normal speed before the next case; 20 frames are more than
    // the 17 needed. Without this, the cases after a fade out would start from silence.
    engine::Time::SetTimeScale(1.f);
    audio->FadeIn();
    Frames(20);
  }
}

// Eight frames are worth 8 / 60 × 2.5, about 0.33 of a level, before the fade in takes over. If
// the old fade went on beside the new one, it would pull the level down again during the last ten
// frames. The scrape loop is checked too, so that the sources are known to follow the fading
// level.
TEST_F(AudioManagerTest, AFadeStartedOverAnotherTakesTheListOver) {
  audio->FadeOut();
  Frames(8);
  audio->FadeIn();
  Frames(17);
  EXPECT_FLOAT_EQ(audio->fadingSfxVolume, audio->sfxVolume);
  Frames(10);  // the fade out does not come back
  EXPECT_FLOAT_EQ(audio->fadingSfxVolume, audio->sfxVolume);
  EXPECT_FLOAT_EQ(audio->metalScrapeLoopSource.volume, 0.4f * audio->sfxVolume);
}

// The first argument stands for the effects and the second for the music. Each is stopped on its
// own while the other source's state is watched, and the short renders give the mixer time to act
// before the check.
TEST_F(AudioManagerTest, StopAllStopsTheChosenListOnly) {
  audio->PlayMenuMusic();
  audio->PlayRain();
  audio->PlayClockTick();
  audio->StopAll(true, false);
  Render(0.1f);
  EXPECT_FALSE(audio->rainSource.IsPlaying());
  EXPECT_TRUE(audio->menuMusicSource.IsPlaying());
  EXPECT_TRUE(audio->clockTickSource.IsPlaying());  // in neither list
  audio->StopAll(false, true);
  Render(0.1f);
  EXPECT_FALSE(audio->menuMusicSource.IsPlaying());
}

// The first scene creates nothing, so the manager found after loading it can only be the one from
// SetUp. The second adds a rival, and after two frames the search must find the original alone,
// still registered as the instance.
TEST_F(AudioManagerTest, OneManagerLivesAcrossSceneLoads) {
  rt.RegisterScene("first", [] {});
  rt.RegisterScene("second", [] {
    engine::CreateObject("StrayAudio")->AddComponent<AudioManager>();  // a scene that brings its own
  });
  rt.LoadScene("first");
  Frames(1);
  AudioManager* before = AudioManager::Instance();
  ASSERT_EQ(before, audio);
  EXPECT_FALSE(audio->reverbZone->ActiveSelf());  // hidden until a tunnel
  rt.LoadScene("second");
  Frames(2);
  std::vector<AudioManager*> all;
  rt.FindObjectsOfType(all, true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], before);
  EXPECT_EQ(AudioManager::Instance(), before);
  // The reverb zone must still answer after two scene loads, which shows that it survived along
  // with the manager.
  audio->SetReverbZoneActive(true);
  EXPECT_TRUE(audio->reverbZone->ActiveSelf());
}

// Names are gathered from both the catalogue file and the built-in set, as either may supply the
// bikes. They are copied into strings because switching catalogues replaces the entries they came
// from.
TEST_F(AudioManagerTest, EveryCatalogueBikeFindsItsEngineCharacter) {
  ASSERT_TRUE(MotorManager::LoadCatalogue(MotorManager::DefaultCatalogueFile()));
  std::vector<std::string> events;
  for (const MotorProperties& bike : MotorManager::Entries()) events.push_back(bike.soundEventName);
  MotorManager::UseBuiltInCatalogue();
  for (const MotorProperties& bike : MotorManager::Entries()) events.push_back(bike.soundEventName);
  for (const std::string& event : events) {
    SCOPED_TRACE(event);
    const BikeSoundPair* pair = audio->FindBikeSound(event);
    // The pair and the model are asserted rather than expected, since both are dereferenced in the
    // lines that follow.
    ASSERT_NE(pair, nullptr);
    const auto model = engine::Resources::Load<EngineSoundModel>("_BikeSounds/" + pair->prefabName);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(audio->EngineCharacterFor(event), model->character);
    EXPECT_TRUE(engine::audio::EngineSound::IsKnownCharacter(model->character));
  }
  // A name without a table entry gives no pair, yet the character lookup still returns the name
  // itself, so callers get a usable string and not an empty one.
  EXPECT_EQ(audio->FindBikeSound("Steam"), nullptr);
  EXPECT_EQ(audio->EngineCharacterFor("Steam"), "Steam");  // left to the synthesiser
}

}  // namespace
