// The game's music and sound effects: one source per sound (a few sounds have variants picked at
// random), the player's effects and music volumes and mute switches applied to every source, fades
// around pauses and scene starts, silence during full-screen videos, the tunnel reverb zone, and the
// table that maps a bike's engine-sound event to its sound model. One instance lives for the whole
// process (GetOrCreate keeps it across scene loads).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioSource.h"
#include "core/Enums.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/Runtime.h"

// One row of the engine-sound table: the event a catalogue bike names in its soundEventName, and
// the sound model it loads from "_BikeSounds/" + prefabName.
struct BikeSoundPair {
  std::string eventName;
  std::string prefabName;
};

// The sound model registered at "_BikeSounds/<prefabName>": the synthesiser character to start
// (engine::audio::EngineSound::Start) and a pitch offset that tells bikes of one family apart.
struct EngineSoundModel {
  std::string character;  // "Single", "Twin", "VTwin", "Triple", "Four", "V4", "Electric"
  float pitch = 1.f;      // multiplier on the bike's own engineSoundPitch
};

// A source in one of the two volume lists, with the volume it has at full master level.
struct RegisteredSource {
  AudioSource* source = nullptr;
  float baseVolume = 1.f;
};

// Switches the mixer's tunnel reverb while its object is active.
class AudioReverbZone : public engine::Component {
 public:
  float wet = 0.35f;  // 0 dry … 1 fully wet

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }
};

class AudioManager : public engine::SceneSingleton<AudioManager> {
 public:
  // The process-wide manager, created (and kept across scene loads) when missing.
  static AudioManager& GetOrCreate();

  // --- the player's settings (the settings loader writes them through the setters)
  float sfxVolume = 0.7f;    // master effects volume, 0 … 1
  float musicVolume = 0.7f;  // master music volume, 0 … 1
  bool sfxMute = false;
  bool musicMute = false;

  // --- fades: the level a list is at while a fade runs (the master volumes stay as they are)
  float fadingSfxVolume = 0.7f;
  float fadingMusicVolume = 0.7f;

  // --- full-screen video: what OnVideoStarted silenced, so OnVideoEnded gives back only that
  bool isVideoShowingAd = false;
  bool musicMutedForAd = false;
  bool sfxMutedForAd = false;

  // --- base volumes that callers may tune
  float menuMusicVolume = 1.f;
  float buyVolume = 0.8f;
  float clockTickVolume = 1.f;

  // --- the sources, as the play operations below use them
  AudioSource menuMusicSource;
  AudioSource carCrash1Source, carCrash2Source, carCrash3Source, carCrash4Source;
  AudioSource carImpact1Source, carImpact2Source, carImpact3Source;
  AudioSource trafficPass1Source, trafficPass2Source, trafficPass3Source;
  AudioSource carHorn1Source, carHorn2Source, busHorn1Source, busHorn2Source, truckHorn1Source, truckHorn2Source;
  AudioSource metalScrapeLoopSource;
  AudioSource coinLoopSource;
  AudioSource explosionSource, hitSource, levelUpSource, featureUnlockSource, missionRewardSource;
  std::vector<AudioSource> buySourceList;  // used in turn; fixed after creation
  int buySourceIndex = 0;
  AudioSource clockTickSource;  // in neither list: its level only changes through SetClockTickVolume
  AudioSource buttonClickSource;
  AudioSource motorHornSource;
  AudioSource wheelieEndSource;
  AudioSource rainSource;  // also stopped and restarted around tunnels by the run's effects
  AudioSource thunder1Source, thunder2Source, thunder3Source;
  AudioSource slotMachineSource, spinSource, finishSource;
  AudioSource hitDameSource, dameHitSource;
  AudioSource unlockSource, rocketSource, fillSource;
  AudioSource countdownBeepSource, countdownGoSource;

  // Registered once at creation; never changed afterwards.
  std::vector<RegisteredSource> sfxList;
  std::vector<RegisteredSource> musicList;

  // The tunnel reverb: a child object with an AudioReverbZone, hidden at creation; the road shows
  // it while the bike is in a tunnel (SetReverbZoneActive).
  engine::GameObject* reverbZone = nullptr;

  std::vector<BikeSoundPair> bikeSounds;

  // --- settings. A volume is clamped to 0 … 1; a value that is not a number is refused with a log
  // line. Each applies base × master (or mutes) to every source of its list at once.
  void SetSfxVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSfxMute(bool muted);
  void SetMusicMute(bool muted);
  float MenuMusicVolume() const { return menuMusicVolume; }
  void SetMenuMusicVolume(float volume);

  // --- fades at 2.5 levels per second on the pause-safe clock (real time, at most 0.1 s a frame,
  // while paused): 0 → 0.7 takes 0.28 s. A fade in starts from silence and rises to the master
  // volume; a fade out falls from the master volume until it is 0.02 or less. Starting a fade
  // replaces any fade still running on the same list.
  void FadeIn();
  void FadeOut();
  void FadeInOnlyMusic();
  void FadeOutOnlyMusic();
  void FadeInOnlySfx();
  void FadeOutOnlySfx();

  // Stops every source of the effects list and/or the music list.
  void StopAll(bool stopSfx, bool stopMusic);

  // --- full-screen videos: silence what is audible, then give exactly that back.
  void OnVideoStarted();
  void OnVideoEnded();

  void SetReverbZoneActive(bool active);

  // --- play operations. "One of n" picks a variant with engine::Random::Global().
  void PlayMenuMusic();  // leaves the music running if it already is
  void StopMenuMusic();
  void PlayInGameMusic() {}  // runs have no music
  void StopInGameMusic() {}
  void StartLoopSfx() {}
  void PlayCarCrash();     // one of four
  void PlayCarImpact();    // one of three
  void PlayTrafficPass();  // one of three
  void PlayCarHorn();      // one of two
  void PlayBusHorn();
  void PlayTruckHorn();
  void PlayHorn(HornType type);
  void PlayMetalScrapeLoop();  // only if not already playing: one unbroken loop however often called
  void StopMetalScrapeLoop();  // only if playing
  bool IsMetalScrapeLoopPlaying() const;
  void PlayCoinCounter();
  void PlayExplosion();
  void PlayHit();  // at a random pitch in [0.7, 1.3]
  void PlayLevelUp();
  void PlayFeatureUnlock();
  void PlayMissionReward();
  void PlayBuy();  // on the next buy source in turn, so quick purchases overlap instead of cutting off
  void PlayClockTick();
  void StopClockTick();
  // The tick's volume: 0 while effects are muted, else sfxVolume × volume × clockTickVolume.
  void SetClockTickVolume(float volume);
  void PlayButtonClick();
  void PlayMotorHorn();  // held: loops until StopMotorHorn
  void StopMotorHorn();
  void PlayWheelieEnd();
  void PlayRain();  // a loop; does nothing while it already plays
  void StopRain();
  void PlayThunder();  // one of three
  void PlaySlotMachine();
  void PlaySpin();
  void PlayFinish();
  void PlayHitDame();  // a blow landing on the player
  void PlayDameHit();  // the player's blow landing
  void PlayUnlock();
  void PlayRocket();
  void PlayFill();
  void PlayCountdownBeep(bool go);  // "3", "2", "1" and then "go"

  // --- engine sounds
  // The table row for an engine event, or null when the table has none.
  const BikeSoundPair* FindBikeSound(std::string_view eventName) const;
  // The synthesiser character for an engine event: the sound model's when the table has the event,
  // otherwise the event name itself (the synthesiser resolves or replaces it).
  std::string EngineCharacterFor(std::string_view eventName) const;
  // The sound models of the built-in table, registered under "_BikeSounds/" (done at creation).
  static void RegisterBikeSoundModels();

  AudioManager();
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RegisterSources();
  void ApplyList(std::vector<RegisteredSource>& list, float level);
  static void MuteList(std::vector<RegisteredSource>& list, bool muted);
  static void StopList(std::vector<RegisteredSource>& list);
  static void PlayOneOf(AudioSource* const* sources, int count);
  static float SafeVolume(float volume, float fallback, const char* what);

  int sfxFade_ = 0;  // +1 fading in, −1 fading out, 0 idle
  int musicFade_ = 0;
  bool duplicate_ = false;  // a second manager that removes itself
};
