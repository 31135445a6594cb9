// The game's sound effects and music: one play operation per sound, the two volume settings and mute
// switches, fades around pauses and scene starts, and the table that maps a bike's engine-sound event
// to its sound model. Lives for the whole process (created by the first scene that needs it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/Runtime.h"

struct BikeSoundPair {
  std::string eventName;   // a catalogue entry's soundEventName
  std::string prefabName;  // sound model at "_BikeSounds/" + prefabName
};

class AudioManager : public engine::SceneSingleton<AudioManager> {
 public:
  // The process-wide manager, created (and kept across scene loads) when missing.
  static AudioManager& GetOrCreate();

  float sfxVolume = 0.7f;    // master effects volume, 0 … 1
  float musicVolume = 0.7f;  // master music volume, 0 … 1
  bool sfxMute = false;
  bool musicMute = false;
  float fadingSfxVolume = 0.7f;
  float fadingMusicVolume = 0.7f;
  std::vector<BikeSoundPair> bikeSounds;

  void SetSfxVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSfxMute(bool muted);
  void SetMusicMute(bool muted);

  // Fades of the effects and music levels, 2.5 per second on the pause-safe clock.
  void FadeIn();
  void FadeOut();
  void FadeInOnlySfx();
  void FadeOutOnlySfx();
  void StopAll(bool stopSfx, bool stopMusic);

  void PlayCarCrash();
  void PlayCarImpact();
  void PlayHorn(HornType type);
  void PlayMetalScrapeLoop();  // only if not already playing
  void StopMetalScrapeLoop();  // only if playing
  bool IsMetalScrapeLoopPlaying() const;
  void PlayCoinCounter();
  void PlayMotorHorn();
  void StopMotorHorn();
  void PlayWheelieEnd();
  void PlayRain();
  void StopRain();
  void PlayButtonClick();
  void PlayRocket();
  void PlayTrafficPass();

  // The sound model name for an engine event, or null when the table has none.
  const BikeSoundPair* FindBikeSound(std::string_view eventName) const;

  void Awake() override;
  void Update() override;

 private:
  engine::audio::VoiceHandle PlayOneOf(const std::string_view* names, int count, float baseVolume);
  engine::audio::VoiceHandle PlayEffect(std::string_view name, float baseVolume, bool loop = false);
  void ApplyLevels();

  engine::audio::VoiceHandle scrapeLoop_, motorHorn_, rain_;
  int sfxFade_ = 0;    // +1 fading in, −1 fading out
  int musicFade_ = 0;
};
