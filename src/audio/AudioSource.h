// One sound the game plays through the mixer, held the way a speaker on a stage would be: its own
// volume, mute switch, pitch and loop flag, and at most one voice at a time, so playing it again
// while it sounds restarts it. The audio manager owns one of these per sound it offers.
#pragma once

#include <string_view>

#include "platform/audio/Audio.h"

class AudioSource {
 public:
  AudioSource() = default;
  // `clip` names a sound of the mixer's library and must outlive the source (the library's
  // names are constants).
  explicit AudioSource(std::string_view clipName, bool loops = false,
                       engine::audio::Group mixGroup = engine::audio::Group::Effects)
      : clip(clipName), group(mixGroup), loop(loops) {}

  std::string_view clip;
  engine::audio::Group group = engine::audio::Group::Effects;
  bool loop = false;
  float volume = 1.f;  // linear gain the voice gets while not muted
  float pitch = 1.f;   // playback-rate multiplier, taken when a voice starts
  bool mute = false;   // a muted source keeps playing, silently

  // Starts the clip from the top; a voice still sounding is let go with a few milliseconds' fade.
  void Play();
  void Stop(float fadeOutSeconds = kStopFadeSeconds);
  bool IsPlaying() const;
  // Both reach a playing voice at once (the mixer glides over a few milliseconds).
  void SetVolume(float newVolume);
  void SetMute(bool muted);

  // What the voice is sent: 0 while muted.
  float AudibleVolume() const { return mute ? 0.f : volume; }
  engine::audio::VoiceHandle Voice() const { return voice_; }
  // Voices started since creation; a steady loop keeps this at 1.
  int StartCount() const { return startCount_; }

  static constexpr float kStopFadeSeconds = 0.01f;  // long enough not to click

 private:
  engine::audio::VoiceHandle voice_;
  int startCount_ = 0;
};
