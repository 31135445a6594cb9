/*
 * Asks the audio manager, if one exists, for the slot-machine sound on each trigger entry.
 */
#include "audio/SpinAudio.h"

#include "audio/AudioManager.h"

void SpinAudio::OnTriggerEnter(engine::Component& /*other*/) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySlotMachine();
}
