#include "audio/AudioManager.h"

#include <algorithm>

#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"

namespace au = engine::audio;

namespace {
// The frame time that keeps running during a pause, at most 0.1 s per frame then.
float PauseSafeDeltaTime() {
  if (engine::Time::TimeScale() < 0.1f) return std::min(engine::Time::RealDeltaTime(), 0.1f);
  return engine::Time::DeltaTime();
}
constexpr float kFadeRate = 2.5f;  // level per second
}  // namespace

AudioManager& AudioManager::GetOrCreate() {
  if (AudioManager* existing = Instance()) return *existing;
  engine::GameObject* obj = engine::CreateObject("AudioManager");
  engine::DontDestroyOnLoad(obj);
  return *obj->AddComponent<AudioManager>();
}

void AudioManager::Awake() {
  au::RegisterBuiltInSounds();
  bikeSounds = {{"Single", "Engine_Single"}, {"Twin", "Engine_Twin"},   {"VTwin", "Engine_VTwin"},
                {"Triple", "Engine_Triple"}, {"Four", "Engine_Four"},   {"V4", "Engine_V4"},
                {"Electric", "Engine_Electric"}};
  fadingSfxVolume = sfxVolume;
  fadingMusicVolume = musicVolume;
  ApplyLevels();
}

void AudioManager::ApplyLevels() {
  au::Mixer& mixer = au::Mixer::Get();
  mixer.SetGroupVolume(au::Group::Effects, fadingSfxVolume);
  mixer.SetGroupVolume(au::Group::Ui, fadingSfxVolume);
  mixer.SetGroupVolume(au::Group::Music, fadingMusicVolume);
  mixer.SetGroupMute(au::Group::Effects, sfxMute);
  mixer.SetGroupMute(au::Group::Ui, sfxMute);
  mixer.SetGroupMute(au::Group::Music, musicMute);
}

void AudioManager::SetSfxVolume(float volume) {
  sfxVolume = std::clamp(volume, 0.f, 1.f);
  fadingSfxVolume = sfxVolume;
  sfxFade_ = 0;
  ApplyLevels();
}

void AudioManager::SetMusicVolume(float volume) {
  musicVolume = std::clamp(volume, 0.f, 1.f);
  fadingMusicVolume = musicVolume;
  musicFade_ = 0;
  ApplyLevels();
}

void AudioManager::SetSfxMute(bool muted) {
  sfxMute = muted;
  ApplyLevels();
}

void AudioManager::SetMusicMute(bool muted) {
  musicMute = muted;
  ApplyLevels();
}

void AudioManager::FadeIn() {
  fadingSfxVolume = 0;
  fadingMusicVolume = 0;
  sfxFade_ = musicFade_ = 1;
  ApplyLevels();
}

void AudioManager::FadeOut() {
  fadingSfxVolume = sfxVolume;
  fadingMusicVolume = musicVolume;
  sfxFade_ = musicFade_ = -1;
}

void AudioManager::FadeInOnlySfx() {
  fadingSfxVolume = 0;
  sfxFade_ = 1;
  ApplyLevels();
}

void AudioManager::FadeOutOnlySfx() {
  fadingSfxVolume = sfxVolume;
  sfxFade_ = -1;
}

void AudioManager::Update() {
  if (sfxFade_ == 0 && musicFade_ == 0) return;
  const float step = kFadeRate * PauseSafeDeltaTime();
  auto advance = [step](int& dir, float& level, float master) {
    if (dir > 0) {
      level = std::min(level + step, master);
      if (level >= master) dir = 0;
    } else if (dir < 0) {
      level = std::max(level - step, 0.f);
      if (level <= 0.02f) dir = 0;
    }
  };
  advance(sfxFade_, fadingSfxVolume, sfxVolume);
  advance(musicFade_, fadingMusicVolume, musicVolume);
  ApplyLevels();
}

void AudioManager::StopAll(bool stopSfx, bool stopMusic) {
  au::Mixer& mixer = au::Mixer::Get();
  if (stopSfx) {
    mixer.StopAll(au::Group::Effects);
    scrapeLoop_ = motorHorn_ = rain_ = {};
  }
  if (stopMusic) mixer.StopAll(au::Group::Music);
}

au::VoiceHandle AudioManager::PlayEffect(std::string_view name, float baseVolume, bool loop) {
  au::PlayParams p;
  p.volume = baseVolume;
  p.loop = loop;
  p.group = au::Group::Effects;
  return au::Mixer::Get().Play(name, p);
}

au::VoiceHandle AudioManager::PlayOneOf(const std::string_view* names, int count, float baseVolume) {
  const int i = engine::Random::Global().Range(0, count);
  return PlayEffect(names[i], baseVolume);
}

void AudioManager::PlayCarCrash() {
  static constexpr float kVolumes[] = {0.7f, 0.6f, 0.6f, 0.6f};
  const int i = engine::Random::Global().Range(0, 4);
  PlayEffect(au::sound::kCrash[i], kVolumes[i]);
}

void AudioManager::PlayCarImpact() { PlayOneOf(au::sound::kImpact, 3, 1.f); }

void AudioManager::PlayTrafficPass() { PlayOneOf(au::sound::kTrafficPass, 3, 1.f); }

void AudioManager::PlayHorn(HornType type) {
  switch (type) {
    case HornType::Car: PlayOneOf(au::sound::kCarHorn, 2, 1.f); break;
    case HornType::Bus: PlayOneOf(au::sound::kBusHorn, 2, 1.f); break;
    case HornType::Truck: PlayOneOf(au::sound::kTruckHorn, 2, 1.f); break;
  }
}

bool AudioManager::IsMetalScrapeLoopPlaying() const { return au::Mixer::Get().IsPlaying(scrapeLoop_); }

void AudioManager::PlayMetalScrapeLoop() {
  if (IsMetalScrapeLoopPlaying()) return;
  scrapeLoop_ = PlayEffect(au::sound::kMetalScrapeLoop, 0.4f, true);
}

void AudioManager::StopMetalScrapeLoop() {
  if (!IsMetalScrapeLoopPlaying()) return;
  au::Mixer::Get().Stop(scrapeLoop_, 0.05f);
  scrapeLoop_ = {};
}

void AudioManager::PlayCoinCounter() { PlayEffect(au::sound::kCoin, 1.f); }

void AudioManager::PlayMotorHorn() {
  if (au::Mixer::Get().IsPlaying(motorHorn_)) return;
  motorHorn_ = PlayEffect(au::sound::kBikeHorn, 1.f, true);
}

void AudioManager::StopMotorHorn() {
  au::Mixer::Get().Stop(motorHorn_, 0.03f);
  motorHorn_ = {};
}

void AudioManager::PlayWheelieEnd() { PlayEffect(au::sound::kWheelieEnd, 1.f); }

void AudioManager::PlayRain() {
  if (au::Mixer::Get().IsPlaying(rain_)) return;
  rain_ = PlayEffect(au::sound::kRainLoop, 1.f, true);
}

void AudioManager::StopRain() {
  au::Mixer::Get().Stop(rain_, 0.3f);
  rain_ = {};
}

void AudioManager::PlayButtonClick() {
  au::PlayParams p;
  p.volume = 0.5f;
  p.group = au::Group::Ui;
  au::Mixer::Get().Play(au::sound::kButtonClick, p);
}

void AudioManager::PlayRocket() { PlayEffect(au::sound::kRocket, 1.f); }

const BikeSoundPair* AudioManager::FindBikeSound(std::string_view eventName) const {
  for (const auto& pair : bikeSounds) {
    if (pair.eventName == eventName) return &pair;
  }
  return nullptr;
}
