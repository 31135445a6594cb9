/*
 * Drives the source's single mixer voice: Play replaces it, Stop drops it, and volume or mute
 * changes are sent on only while it sounds.
 */
#include "audio/AudioSource.h"

namespace au = engine::audio;

void AudioSource::Play() {
  au::Mixer& mixer = au::Mixer::Get();
  // The old voice is let go before voice_ is overwritten; otherwise a loop would sound on with no
  // handle left to stop it.
  if (voice_.Valid()) mixer.Stop(voice_, kStopFadeSeconds);
  au::PlayParams params;
  params.volume = AudibleVolume();
  params.pitch = pitch;
  params.loop = loop;
  params.group = group;
  voice_ = mixer.Play(clip, params);
  if (voice_.Valid()) ++startCount_;
}

void AudioSource::Stop(float fadeOutSeconds) {
  if (voice_.Valid()) au::Mixer::Get().Stop(voice_, fadeOutSeconds);
  voice_ = {};
}

bool AudioSource::IsPlaying() const { return voice_.Valid() && au::Mixer::Get().IsPlaying(voice_); }

void AudioSource::SetVolume(float newVolume) {
  volume = newVolume;
  if (IsPlaying()) au::Mixer::Get().SetVolume(voice_, AudibleVolume());
}

void AudioSource::SetMute(bool muted) {
  mute = muted;
  if (IsPlaying()) au::Mixer::Get().SetVolume(voice_, AudibleVolume());
}
