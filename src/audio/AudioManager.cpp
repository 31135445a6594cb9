/*
 * Owns one source per game sound and turns play requests, volume settings, mutes and fades into
 * calls on those sources. Awake registers the sounds and engine models, then files the sources
 * with a base volume in an effects list and a music list; volume, mute, fade and stop operations
 * walk those lists. What is heard is base volume times the list's level, which Update moves while
 * a fade runs. The clock tick is in neither list and is handled separately. Only the first manager
 * in the process does this work; a later one destroys itself in Awake.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/MainManager.h"  // SmartRealTime: the clock that keeps running during a pause
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"

namespace au = engine::audio;
namespace snd = engine::audio::sound;

namespace {

// A fade over the full range, from 0 to 1, takes 1 / 2.5 = 0.4 s.
constexpr float kFadeRate = 2.5f;         // level per second
constexpr float kFadeOutFloor = 0.02f;    // a fade out stops once the level is this low
constexpr float kLoopStopSeconds = 0.05f; // scrape and horn loops let go this quickly
constexpr float kRainStopSeconds = 0.3f;  // rain dies away rather than cutting off
constexpr const char* kBikeSoundPath = "_BikeSounds/";

// The engine-sound table: every catalogue event, one sound model per synthesiser character.
struct BikeSoundRow {
  // The key that FindBikeSound compares, exactly and with regard to case.
  const char* eventName;
  // Appended to kBikeSoundPath to make the resource key, as in "_BikeSounds/Engine_Twin".
  const char* prefabName;
  // What EngineCharacterFor finally returns for the event.
  const char* character;
  float pitch;
};
constexpr BikeSoundRow kBikeSoundRows[] = {
    {"Single", "Engine_Single", "Single", 1.f},  {"Twin", "Engine_Twin", "Twin", 1.f},
    {"VTwin", "Engine_VTwin", "VTwin", 1.f},     {"Triple", "Engine_Triple", "Triple", 1.f},
    {"Four", "Engine_Four", "Four", 1.f},        {"V4", "Engine_V4", "V4", 1.f},
    {"Electric", "Engine_Electric", "Electric", 1.f},
};

}  // namespace

// ---------------------------------------------------------------- reverb zone

void AudioReverbZone::OnEnable() { au::Mixer::Get().SetReverb(wet); }

// The reverb level belongs to the one shared mixer, so switching the zone off has to set it back
// to 0 by hand.
void AudioReverbZone::OnDisable() { au::Mixer::Get().SetReverb(0.f); }

// ---------------------------------------------------------------- creation

AudioManager& AudioManager::GetOrCreate() {
  // AddComponent is reached only when no instance exists, so repeated calls do not pile up
  // managers.
  if (AudioManager* existing = Instance()) return *existing;
  return *engine::CreateObject("AudioManager")->AddComponent<AudioManager>();
}

// The sources given true are the long-running ones: their play operations check IsPlaying first,
// so repeated calls do not restart them.
AudioManager::AudioManager()
    : menuMusicSource(snd::kMenuMusic, true, au::Group::Music),
      carCrash1Source(snd::kCrash[0]),
      carCrash2Source(snd::kCrash[1]),
      carCrash3Source(snd::kCrash[2]),
      carCrash4Source(snd::kCrash[3]),
      carImpact1Source(snd::kImpact[0]),
      carImpact2Source(snd::kImpact[1]),
      carImpact3Source(snd::kImpact[2]),
      trafficPass1Source(snd::kTrafficPass[0]),
      trafficPass2Source(snd::kTrafficPass[1]),
      trafficPass3Source(snd::kTrafficPass[2]),
      carHorn1Source(snd::kCarHorn[0]),
      carHorn2Source(snd::kCarHorn[1]),
      busHorn1Source(snd::kBusHorn[0]),
      busHorn2Source(snd::kBusHorn[1]),
      truckHorn1Source(snd::kTruckHorn[0]),
      truckHorn2Source(snd::kTruckHorn[1]),
      metalScrapeLoopSource(snd::kMetalScrapeLoop, true),
      coinLoopSource(snd::kCoin),
      explosionSource(snd::kExplosion),
      hitSource(snd::kHit),
      levelUpSource(snd::kLevelUp, false, au::Group::Ui),
      featureUnlockSource(snd::kFeatureUnlock, false, au::Group::Ui),
      missionRewardSource(snd::kMissionReward, false, au::Group::Ui),
      clockTickSource(snd::kClockTick, true, au::Group::Ui),
      buttonClickSource(snd::kButtonClick, false, au::Group::Ui),
      motorHornSource(snd::kBikeHorn, true),
      wheelieEndSource(snd::kWheelieEnd),
      rainSource(snd::kRainLoop, true),
      thunder1Source(snd::kThunder[0]),
      thunder2Source(snd::kThunder[1]),
      thunder3Source(snd::kThunder[2]),
      slotMachineSource(snd::kSlotMachine, false, au::Group::Ui),
      spinSource(snd::kSpin, false, au::Group::Ui),
      finishSource(snd::kFinish),
      hitDameSource(snd::kHitDamage),
      dameHitSource(snd::kDamageHit),
      unlockSource(snd::kUnlock, false, au::Group::Ui),
      rocketSource(snd::kRocket),
      fillSource(snd::kFill, false, au::Group::Ui),
      countdownBeepSource(snd::kCountdownBeep, false, au::Group::Ui),
      countdownGoSource(snd::kCountdownGo, false, au::Group::Ui) {
  // RegisterSources later stores pointers to these elements. Adding to or removing from the list
  // after that could move them and leave sfxList pointing at freed memory.
  buySourceList.emplace_back(snd::kBuy[0], false, au::Group::Ui);
  buySourceList.emplace_back(snd::kBuy[1], false, au::Group::Ui);
}

void AudioManager::Awake() {
  // The early return leaves a duplicate with empty lists and no reverb zone, and duplicate_ keeps
  // its Update and OnDestroy from doing anything before it is gone.
  if (AudioManager* first = Instance(); first && first != this) {
    // The process already has its manager (it survives scene loads): this copy goes.
    duplicate_ = true;
    engine::Log::Debug("a second AudioManager on \"{}\" removes itself", Object().name);
    engine::Destroy(gameObject());
    return;
  }
  au::RegisterBuiltInSounds();
  RegisterBikeSoundModels();
  // Built from the same table as the registered models, so each event listed here has a resource
  // path to load from.
  bikeSounds.clear();
  for (const BikeSoundRow& row : kBikeSoundRows) bikeSounds.push_back({row.eventName, row.prefabName});

  reverbZone = engine::CreateObject("ReverbZone", gameObject());
  reverbZone->SetActive(false);  // before the zone exists, so it never switches the reverb on here
  reverbZone->AddComponent<AudioReverbZone>();
  engine::DontDestroyOnLoad(gameObject());  // with the zone; also when a scene, not GetOrCreate, made it

  RegisterSources();
  // The fade levels start at the master volumes because SetMenuMusicVolume scales by the fade
  // level even when no fade has ever run.
  fadingSfxVolume = sfxVolume;
  fadingMusicVolume = musicVolume;
  ApplyList(sfxList, sfxVolume);
  ApplyList(musicList, musicVolume);
  // The clock tick is in neither list, so the two ApplyList calls do not reach it and its volume
  // is set here.
  SetClockTickVolume(1.f);
}

// Files each source with its base volume, the loudness it has when the master is 1. The lists hold
// raw pointers to members, so they are valid only as long as this manager stays where it is.
// Clearing first keeps a second call from entering sources twice.
void AudioManager::RegisterSources() {
  auto sfx = [this](AudioSource& s, float base) { sfxList.push_back({&s, base}); };
  sfxList.clear();
  musicList.clear();
  sfx(carCrash1Source, 0.7f);
  sfx(carCrash2Source, 0.6f);
  sfx(carCrash3Source, 0.6f);
  sfx(carCrash4Source, 0.6f);
  for (AudioSource* s : {&carImpact1Source, &carImpact2Source, &carImpact3Source, &trafficPass1Source,
                         &trafficPass2Source, &trafficPass3Source, &carHorn1Source, &carHorn2Source,
                         &busHorn1Source, &busHorn2Source, &truckHorn1Source, &truckHorn2Source}) {
    sfx(*s, 1.f);
  }
  sfx(metalScrapeLoopSource, 0.4f);
  for (AudioSource* s : {&coinLoopSource, &explosionSource, &hitSource, &levelUpSource, &featureUnlockSource,
                         &missionRewardSource}) {
    sfx(*s, 1.f);
  }
  // Both purchase sounds share buyVolume; the size check lets the list hold fewer than two.
  for (size_t i = 0; i < buySourceList.size() && i < 2; ++i) sfx(buySourceList[i], buyVolume);
  sfx(motorHornSource, 1.f);
  sfx(buttonClickSource, 0.5f);
  for (AudioSource* s : {&wheelieEndSource, &rainSource, &thunder1Source, &thunder2Source, &thunder3Source}) {
    sfx(*s, 1.f);
  }
  musicList.push_back({&menuMusicSource, menuMusicVolume});
  // Interface sounds and one-shot effects alike go into sfxList, so they follow the effects volume
  // and mute.
  for (AudioSource* s : {&slotMachineSource, &spinSource, &finishSource, &hitDameSource, &dameHitSource,
                         &unlockSource, &rocketSource, &fillSource, &countdownBeepSource, &countdownGoSource}) {
    sfx(*s, 1.f);
  }
}

void AudioManager::RegisterBikeSoundModels() {
  for (const BikeSoundRow& row : kBikeSoundRows) {
    const std::string path = std::string(kBikeSoundPath) + row.prefabName;
    // A model already stored under this path is kept, so registering again, for instance from a
    // later manager, does not replace it.
    if (engine::Resources::Load<EngineSoundModel>(path)) continue;
    engine::Resources::Register<EngineSoundModel>(path,
                                                  std::make_shared<EngineSoundModel>(EngineSoundModel{row.character, row.pitch}));
  }
}

void AudioManager::OnDestroy() {
  // A duplicate must not touch playback: the surviving manager still owns what is sounding.
  if (duplicate_) return;
  // The mixer outlives the process scene (tests make many runtimes): leave no loop behind.
  StopList(sfxList);
  StopList(musicList);
  // Stopped by itself because it is in neither list.
  clockTickSource.Stop();
}

// ---------------------------------------------------------------- volumes and mutes

float AudioManager::SafeVolume(float volume, float fallback, const char* what) {
  // The check must come before the clamp: NaN fails every comparison, so std::clamp would hand it
  // straight through to the mixer. Finite values are limited instead of refused, so 1.4 becomes 1.
  if (!std::isfinite(volume)) {
    engine::Log::Warn("{} {} is not a number; keeping {}", what, volume, fallback);
    return fallback;
  }
  return std::clamp(volume, 0.f, 1.f);
}

// Scales from the stored base volume, not from the source's current one, so repeated calls do not
// compound: a base of 0.7 at level 0.5 gives 0.35 however often it is applied.
void AudioManager::ApplyList(std::vector<RegisteredSource>& list, float level) {
  for (RegisteredSource& r : list) r.source->SetVolume(r.baseVolume * level);
}

void AudioManager::MuteList(std::vector<RegisteredSource>& list, bool muted) {
  for (RegisteredSource& r : list) r.source->SetMute(muted);
}

void AudioManager::StopList(std::vector<RegisteredSource>& list) {
  for (RegisteredSource& r : list) r.source->Stop();
}

void AudioManager::SetSfxVolume(float volume) {
  // The current volume is the fallback, so a value that is not finite changes nothing.
  sfxVolume = SafeVolume(volume, sfxVolume, "effects volume");
  if (sfxFade_ == 0) fadingSfxVolume = sfxVolume;  // a running fade keeps its own level
  ApplyList(sfxList, sfxVolume);
}

void AudioManager::SetMusicVolume(float volume) {
  musicVolume = SafeVolume(volume, musicVolume, "music volume");
  // Outside a fade the two levels are kept equal, so the next menu music change scales by the
  // right one.
  if (musicFade_ == 0) fadingMusicVolume = musicVolume;
  ApplyList(musicList, musicVolume);
}

void AudioManager::SetSfxMute(bool muted) {
  sfxMute = muted;
  // Muting is a flag on each source and leaves its volume alone, so unmuting needs no ApplyList.
  MuteList(sfxList, muted);
}

void AudioManager::SetMusicMute(bool muted) {
  musicMute = muted;
  MuteList(musicList, muted);
}

void AudioManager::SetMenuMusicVolume(float volume) {
  menuMusicVolume = SafeVolume(volume, menuMusicVolume, "menu music volume");
  for (RegisteredSource& r : musicList) {
    if (r.source != &menuMusicSource) continue;
    r.baseVolume = menuMusicVolume;
    // Uses the fade level, not musicVolume, so a change made during a fade does not jump to full
    // loudness: a volume of 0.8 halfway through a fade, at 0.5, gives 0.4.
    r.source->SetVolume(r.baseVolume * fadingMusicVolume);
  }
}

// ---------------------------------------------------------------- fades

void AudioManager::FadeIn() {
  FadeInOnlyMusic();
  FadeInOnlySfx();
}

void AudioManager::FadeOut() {
  FadeOutOnlyMusic();
  FadeOutOnlySfx();
}

void AudioManager::FadeInOnlyMusic() {
  fadingMusicVolume = 0;
  // Silence is applied at once; otherwise the music would be heard at its old level until Update
  // takes its first step.
  ApplyList(musicList, 0.f);
  musicFade_ = 1;
}

void AudioManager::FadeOutOnlyMusic() {
  // Starts from the master volume, and Update makes the first audible step. The fade only lowers
  // volumes: the sources keep playing until something stops them.
  fadingMusicVolume = musicVolume;
  musicFade_ = -1;
}

void AudioManager::FadeInOnlySfx() {
  fadingSfxVolume = 0;
  ApplyList(sfxList, 0.f);
  sfxFade_ = 1;
}

void AudioManager::FadeOutOnlySfx() {
  fadingSfxVolume = sfxVolume;
  sfxFade_ = -1;
}

void AudioManager::Update() {
  if (duplicate_ || (sfxFade_ == 0 && musicFade_ == 0)) return;
  // The clock keeps running during a pause, so fades also finish while the game is paused. A
  // negative time counts as 0, since it would turn the fade around.
  const float step = kFadeRate * std::max(MainManager::SmartRealTime(), 0.f);
  // One step for either list. With a master of 0.8 and a step of 0.04, a fade in takes 20 steps to
  // reach 0.8, and the Update after that finds nothing left to do and clears the direction. The
  // references let both lists share the code while each keeps its own direction and level.
  auto advance = [this, step](int& direction, float& level, float master, std::vector<RegisteredSource>& list) {
    if (direction > 0) {
      // If the master has been lowered below the current level during the fade, the fade in ends
      // here too.
      if (level < master) {
        level = std::min(level + step, master);
        ApplyList(list, level);
      } else {
        direction = 0;
      }
    } else if (direction < 0) {
      if (level > kFadeOutFloor) {
        level = std::max(level - step, 0.f);
        ApplyList(list, level);
      } else {
        direction = 0;
      }
    }
  };
  advance(sfxFade_, fadingSfxVolume, sfxVolume, sfxList);
  advance(musicFade_, fadingMusicVolume, musicVolume, musicList);
}

// Works through the lists, so it does not reach the clock tick; StopClockTick does that.
void AudioManager::StopAll(bool stopSfx, bool stopMusic) {
  if (stopSfx) StopList(sfxList);
  if (stopMusic) StopList(musicList);
}

// ---------------------------------------------------------------- videos and reverb

void AudioManager::OnVideoStarted() {
  // A second start during the same video would find everything muted already and record that
  // nothing needs unmuting, leaving the game silent afterwards.
  if (isVideoShowingAd) return;
  isVideoShowingAd = true;
  // Remembers which of the two this video mutes. One the player had already muted is recorded as
  // false and so stays muted when the video ends.
  musicMutedForAd = !musicMute;
  sfxMutedForAd = !sfxMute;
  if (musicMutedForAd) SetMusicMute(true);
  if (sfxMutedForAd) SetSfxMute(true);
}

void AudioManager::OnVideoEnded() {
  // An end without a start is ignored, so it cannot undo the player's own mute.
  if (!isVideoShowingAd) return;
  isVideoShowingAd = false;
  if (musicMutedForAd) SetMusicMute(false);
  if (sfxMutedForAd) SetSfxMute(false);
  musicMutedForAd = sfxMutedForAd = false;
}

void AudioManager::SetReverbZoneActive(bool active) {
  // Switching the object on or off runs the zone's OnEnable or OnDisable, which set the mixer's
  // reverb. There is no zone until Awake has created it.
  if (reverbZone) reverbZone->SetActive(active);
}

// ---------------------------------------------------------------- play operations

void AudioManager::PlayOneOf(AudioSource* const* sources, int count) {
  // An index equal to count would read past the caller's array, so this relies on Range leaving
  // out its upper bound, and count must be at least 1.
  sources[engine::Random::Global().Range(0, count)]->Play();
}

void AudioManager::PlayMenuMusic() {
  if (!menuMusicSource.IsPlaying()) menuMusicSource.Play();
}

// The music is released over half a second instead of being cut off.
void AudioManager::StopMenuMusic() { menuMusicSource.Stop(0.5f); }

void AudioManager::PlayCarCrash() {
  AudioSource* const sources[] = {&carCrash1Source, &carCrash2Source, &carCrash3Source, &carCrash4Source};
  PlayOneOf(sources, 4);
}

void AudioManager::PlayCarImpact() {
  AudioSource* const sources[] = {&carImpact1Source, &carImpact2Source, &carImpact3Source};
  PlayOneOf(sources, 3);
}

void AudioManager::PlayTrafficPass() {
  AudioSource* const sources[] = {&trafficPass1Source, &trafficPass2Source, &trafficPass3Source};
  PlayOneOf(sources, 3);
}

void AudioManager::PlayCarHorn() {
  AudioSource* const sources[] = {&carHorn1Source, &carHorn2Source};
  PlayOneOf(sources, 2);
}

void AudioManager::PlayBusHorn() {
  AudioSource* const sources[] = {&busHorn1Source, &busHorn2Source};
  PlayOneOf(sources, 2);
}

void AudioManager::PlayTruckHorn() {
  AudioSource* const sources[] = {&truckHorn1Source, &truckHorn2Source};
  PlayOneOf(sources, 2);
}

void AudioManager::PlayHorn(HornType type) {
  // There is no default case, so a value outside the three types plays nothing.
  switch (type) {
    case HornType::Car: PlayCarHorn(); break;
    case HornType::Bus: PlayBusHorn(); break;
    case HornType::Truck: PlayTruckHorn(); break;
  }
}

bool AudioManager::IsMetalScrapeLoopPlaying() const { return metalScrapeLoopSource.IsPlaying(); }

void AudioManager::PlayMetalScrapeLoop() {
  if (!metalScrapeLoopSource.IsPlaying()) metalScrapeLoopSource.Play();
}

void AudioManager::StopMetalScrapeLoop() {
  if (metalScrapeLoopSource.IsPlaying()) metalScrapeLoopSource.Stop(kLoopStopSeconds);
}

void AudioManager::PlayCoinCounter() { coinLoopSource.Play(); }

void AudioManager::PlayExplosion() { explosionSource.Play(); }

void AudioManager::PlayHit() {
  // A new random pitch for each hit, set before Play, keeps a series of hits from sounding
  // identical.
  hitSource.pitch = engine::Random::Global().Range(0.7f, 1.3f);
  hitSource.Play();
}

void AudioManager::PlayLevelUp() { levelUpSource.Play(); }

void AudioManager::PlayFeatureUnlock() { featureUnlockSource.Play(); }

void AudioManager::PlayMissionReward() { missionRewardSource.Play(); }

void AudioManager::PlayBuy() {
  if (buySourceList.empty()) return;
  // Brings an index that no longer fits the list back to the first sound before it is used.
  if (buySourceIndex < 0 || buySourceIndex >= static_cast<int>(buySourceList.size())) buySourceIndex = 0;
  buySourceList[static_cast<size_t>(buySourceIndex)].Play();
  // Steps through the list and wraps round, so with two sounds successive purchases play 0, 1, 0,
  // 1.
  buySourceIndex = (buySourceIndex + 1) % static_cast<int>(buySourceList.size());
}

void AudioManager::PlayClockTick() {
  if (!clockTickSource.IsPlaying()) clockTickSource.Play();  // a restart would break the beat
}

void AudioManager::StopClockTick() { clockTickSource.Stop(); }

void AudioManager::SetClockTickVolume(float volume) {
  // The fallback is 0 here, so a value that is not finite silences the tick instead of keeping its
  // last volume.
  volume = SafeVolume(volume, 0.f, "clock tick volume");
  // The effects mute and volume are worked in by hand because the list operations do not reach
  // this source. They are read only at this moment, so a later change to either is heard in the
  // tick after the next call.
  clockTickSource.SetVolume(sfxMute ? 0.f : sfxVolume * volume * clockTickVolume);
}

void AudioManager::PlayButtonClick() { buttonClickSource.Play(); }

void AudioManager::PlayMotorHorn() {
  if (!motorHornSource.IsPlaying()) motorHornSource.Play();
}

void AudioManager::StopMotorHorn() { motorHornSource.Stop(kLoopStopSeconds); }

void AudioManager::PlayWheelieEnd() { wheelieEndSource.Play(); }

void AudioManager::PlayRain() {
  if (!rainSource.IsPlaying()) rainSource.Play();
}

void AudioManager::StopRain() { rainSource.Stop(kRainStopSeconds); }

void AudioManager::PlayThunder() {
  AudioSource* const sources[] = {&thunder1Source, &thunder2Source, &thunder3Source};
  PlayOneOf(sources, 3);
}

void AudioManager::PlaySlotMachine() { slotMachineSource.Play(); }

void AudioManager::PlaySpin() { spinSource.Play(); }

void AudioManager::PlayFinish() { finishSource.Play(); }

void AudioManager::PlayHitDame() { hitDameSource.Play(); }

void AudioManager::PlayDameHit() { dameHitSource.Play(); }

void AudioManager::PlayUnlock() { unlockSource.Play(); }

void AudioManager::PlayRocket() { rocketSource.Play(); }

void AudioManager::PlayFill() { fillSource.Play(); }

void AudioManager::PlayCountdownBeep(bool go) { (go ? countdownGoSource : countdownBeepSource).Play(); }

// ---------------------------------------------------------------- engine sounds

const BikeSoundPair* AudioManager::FindBikeSound(std::string_view eventName) const {
  for (const BikeSoundPair& pair : bikeSounds) {
    if (pair.eventName == eventName) return &pair;
  }
  return nullptr;
}

// Goes from event to prefab name to registered model: "Twin" finds "Engine_Twin", loads
// "_BikeSounds/Engine_Twin" and returns that model's character, "Twin". Because the character is
// read from the model, one registered earlier under the same path decides the result.
std::string AudioManager::EngineCharacterFor(std::string_view eventName) const {
  if (const BikeSoundPair* pair = FindBikeSound(eventName)) {
    if (auto model = engine::Resources::Load<EngineSoundModel>(kBikeSoundPath + pair->prefabName)) {
      return model->character;
    }
  }
  // When either lookup fails, the event name itself is returned as the character, so the caller
  // gets back the name it passed in.
  return std::string(eventName);
}
