// The game's audio: a mixer that runs on the audio thread (or is pulled by the app when headless),
// named sound events synthesised at start-up, a tunnel reverb, and the engine-sound synthesiser.
//
// Threading: every method here is for the main thread. The only other thread is the device
// callback, which the main thread talks to through a lock-free command ring. The per-frame calls
// (Play, Stop, the setters, IsPlaying, EngineSound, PumpHeadless) never allocate or lock.
//
// Start-up: Mixer::Get().Init(headless), then RegisterBuiltInSounds(); every frame
// PumpHeadless(frame seconds), which also keeps time moving when no device could be opened;
// Shutdown() before SDL_Quit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

inline constexpr int kSampleRate = 48000;  // Hz; the mixer, every sound buffer and the dump
inline constexpr int kMaxVoices = 64;      // sound voices playing at once (the oldest is reused)
inline constexpr int kMaxEngines = 8;      // engine sounds at once (the player plus police riders)

enum class Group { Music, Effects, Engine, Ui };
inline constexpr int kGroupCount = 4;

// Mono PCM at kSampleRate, samples in [-1, 1]. `loopable` says the end joins the start without a
// seam; whether a voice loops is still chosen by PlayParams::loop.
struct SoundBuffer {
  std::vector<float> samples;
  bool loopable = false;

  float Seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

struct PlayParams {
  float volume = 1.f;         // linear gain, 0 … 1 (a little above 1 is allowed)
  float pitch = 1.f;          // playback-rate multiplier (2 = an octave up, twice as fast)
  float pan = 0.f;            // -1 left … +1 right, equal-power
  bool loop = false;
  Group group = Group::Effects;
  float fadeInSeconds = 0.f;  // starts silent and rises linearly to `volume`
};

// Identifies one playing voice. Ids carry a generation, so a handle to a voice that has ended
// (or whose slot was reused) simply reports "not playing"; commands sent to it do nothing.
struct VoiceHandle {
  uint32_t id = 0;  // 0: no voice
  bool Valid() const { return id != 0; }
  friend bool operator==(VoiceHandle, VoiceHandle) = default;
};

enum class DumpFormat { Float32, Pcm16 };

// Names of the synthesised library (RegisterBuiltInSounds). Sounds with variants are numbered
// from 1: "crash_1" … "crash_4"; the arrays list them so a caller can pick one at random.
namespace sound {
inline constexpr std::string_view kCrash[] = {"crash_1", "crash_2", "crash_3", "crash_4"};
inline constexpr std::string_view kImpact[] = {"impact_1", "impact_2", "impact_3"};
inline constexpr std::string_view kTrafficPass[] = {"traffic_pass_1", "traffic_pass_2", "traffic_pass_3"};
inline constexpr std::string_view kCarHorn[] = {"car_horn_1", "car_horn_2"};
inline constexpr std::string_view kBusHorn[] = {"bus_horn_1", "bus_horn_2"};
inline constexpr std::string_view kTruckHorn[] = {"truck_horn_1", "truck_horn_2"};
inline constexpr std::string_view kBikeHorn = "bike_horn";            // loopable: held while pressed
inline constexpr std::string_view kMetalScrapeLoop = "metal_scrape_loop";  // loopable
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kCoinCounter = "coin_counter";      // loopable: ticks while counting
inline constexpr std::string_view kExplosion = "explosion";
inline constexpr std::string_view kHit = "hit";
inline constexpr std::string_view kLevelUp = "level_up";
inline constexpr std::string_view kFeatureUnlock = "feature_unlock";
inline constexpr std::string_view kMissionReward = "mission_reward";
inline constexpr std::string_view kBuy[] = {"buy_1", "buy_2"};
inline constexpr std::string_view kClockTick = "clock_tick";          // loopable: one tick per second
inline constexpr std::string_view kButtonClick = "button_click";
inline constexpr std::string_view kWheelieEnd = "wheelie_end";        // the front wheel landing
inline constexpr std::string_view kRainLoop = "rain_loop";            // loopable
inline constexpr std::string_view kWindLoop = "wind_loop";            // loopable; raise volume/pitch with speed
inline constexpr std::string_view kThunder[] = {"thunder_1", "thunder_2", "thunder_3"};
inline constexpr std::string_view kSlotMachine = "slot_machine";      // one roulette tick
inline constexpr std::string_view kSpin = "spin";
inline constexpr std::string_view kFinish = "finish";
inline constexpr std::string_view kHitDamage = "hit_damage";          // a blow landing on the player
inline constexpr std::string_view kDamageHit = "damage_hit";          // the player's blow landing
inline constexpr std::string_view kUnlock = "unlock";
inline constexpr std::string_view kRocket = "rocket";
inline constexpr std::string_view kFill = "fill";
inline constexpr std::string_view kCountdownBeep = "countdown_beep";
inline constexpr std::string_view kCountdownGo = "countdown_go";
inline constexpr std::string_view kMenuMusic = "menu_music";          // loopable, 16 s
inline constexpr std::string_view kRideMusic = "ride_music";          // loopable, about 13.7 s
}  // namespace sound

// Synthesises and registers the whole library above (a fraction of a second of work). Calling
// it again does nothing.
void RegisterBuiltInSounds();

class Mixer {
 public:
  static Mixer& Get();

  // headless: no device; the app pulls samples with PumpHeadless (or Render). Otherwise SDL audio
  // at 48 kHz stereo float32. When no device can be opened the mixer logs one line and runs as a
  // silent device, pulled like headless; Init never fails. Calling Init again re-initialises.
  // Resets groups, master, reverb and voices; registered sounds stay.
  void Init(bool headless);
  void Shutdown();
  bool HasDevice() const;  // true when an output device's own thread pulls the samples

  // Mixes `frames` stereo frames. Called by the device callback, or by the app/tests when there
  // is no device (never both). Output is always within [-1, 1].
  void Render(float* interleavedStereo, int frames);

  // Writes everything rendered from now on to a WAV file. False (and a log line) if the file
  // cannot be created.
  bool StartDump(const std::string& path, DumpFormat format = DumpFormat::Float32);
  void StopDump();
  bool IsDumping() const;

  // Once per frame. Without a device it renders `seconds` worth of samples (fractions carry over
  // to the next call) into the dump; with a device it only moves captured samples to the dump.
  void PumpHeadless(float seconds);

  // Mix levels (linear gains, smoothed over a few milliseconds so changes never click).
  void SetGroupVolume(Group group, float volume);
  float GroupVolume(Group group) const;
  void SetGroupMute(Group group, bool muted);
  bool GroupMuted(Group group) const;
  void SetMasterVolume(float volume);
  float MasterVolume() const;
  // Tunnel reverb on the effects and engine groups: 0 dry … 1 fully wet; glides over ~0.3 s.
  void SetReverb(float wet01);

  // Registers (or replaces) a named sound. A replaced buffer is kept alive for voices still
  // playing it. Not for every frame: it copies the name.
  void RegisterSound(std::string_view name, SoundBuffer buffer);
  bool Has(std::string_view name) const;
  const SoundBuffer* Find(std::string_view name) const;  // null when unknown
  std::vector<std::string> SoundNames() const;           // sorted

  // An unknown name logs once and returns an invalid handle.
  VoiceHandle Play(std::string_view soundName, const PlayParams& params = {});
  void Stop(VoiceHandle voice, float fadeOutSeconds = 0.f);
  void SetVolume(VoiceHandle voice, float volume);
  void SetPitch(VoiceHandle voice, float pitch);
  void SetPan(VoiceHandle voice, float pan);
  void FadeTo(VoiceHandle voice, float volume, float seconds);
  bool IsPlaying(VoiceHandle voice) const;
  void StopAll(Group group, float fadeOutSeconds = 0.f);
  void StopAll(float fadeOutSeconds = 0.f);  // every group, engines included

  uint64_t FramesRendered() const;  // since Init

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

 private:
  Mixer();
  ~Mixer();
  friend class EngineSound;
  struct Impl;
  Impl* impl_;
};

// One engine sound, driven each frame from the main thread (the bike sends volume, rpm and load
// after it moves). The name chooses a character: "Single", "Twin" (parallel, 270° crank),
// "VTwin", "Triple", "Four", "V4" (big-bang firing: it pulses at rpm/60 like a twin, with a
// four's texture) and "Electric" (a motor's whine at rpm/15 Hz, no firing). The pitch of the
// others is the four-stroke firing frequency, rpm/60 × cylinders/2. Matching ignores case, and a
// suffix after '_', '-', ' ' or ':' ("Twin_Scrambler") keeps the character with a small
// per-name variation of its voice. An unknown name falls back to "Four" with a log line.
class EngineSound {
 public:
  EngineSound() = default;
  ~EngineSound();
  EngineSound(const EngineSound&) = delete;
  EngineSound& operator=(const EngineSound&) = delete;
  EngineSound(EngineSound&& other) noexcept;  // the sound moves along; `other` is left stopped
  EngineSound& operator=(EngineSound&& other) noexcept;

  // Starts (or restarts with another character) at idle: 1000 rpm, load 0, volume 1, pitch 1.
  // False only when every engine slot is taken.
  bool Start(std::string_view eventName);
  void SetVolume(float volume);   // linear gain
  void SetPitch(float pitch);     // multiplier on the rpm-derived frequency
  void SetRpm(float rpm);         // crankshaft revolutions per minute, 0 … 30000
  void SetLoad(float load01);     // throttle load: brightness, intake roar and loudness
  // Optional ignition limiter: at or above this rpm the synthesiser cuts firing in short bursts,
  // as a real limiter does. 0 (the default) leaves it to the caller's rpm and load.
  void SetRedline(float rpm);
  void Stop();                    // a short fade, then the slot is free
  bool IsPlaying() const;
  std::string_view Character() const;  // the resolved character, "" when stopped

  // Stops every engine sound started with this event name (exact match).
  static void StopAllOfEvent(std::string_view eventName);
  static std::span<const std::string_view> CharacterNames();
  static bool IsKnownCharacter(std::string_view eventName);  // as Start would resolve it

 private:
  int slot_ = -1;
  uint32_t generation_ = 0;
};

}  // namespace engine::audio
