// Calls from the bike's effects into the audio manager and the in-run HUD. Each forwards to the
// named operation when that class offers it and does nothing otherwise, so the bike builds and
// runs against any version of those classes.
#pragma once

namespace runlinks {

// The two blows of a fight: the hit and the damage (audio manager).
template <typename Audio>
void PlayHitSounds(Audio* audio) {
  if (!audio) return;
  if constexpr (requires { audio->PlayHitDame(); }) audio->PlayHitDame();
  if constexpr (requires { audio->PlayDameHit(); }) audio->PlayDameHit();
}

// One of the thunder claps (audio manager).
template <typename Audio>
void PlayThunder(Audio* audio) {
  if (!audio) return;
  if constexpr (requires { audio->PlayThunder(); }) audio->PlayThunder();
}

// The lightning flash over the screen (in-run HUD).
template <typename Hud>
void AnimateThunder(Hud* hud) {
  if (!hud) return;
  if constexpr (requires { hud->AnimateThunder(); }) hud->AnimateThunder();
}

}  // namespace runlinks
