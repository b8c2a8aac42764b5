/*
 * Keeps each listener registered with the audio system from Awake until OnDestroy, and defines the
 * reset that returns the class-wide sound settings to their starting values.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/global_reset.h"
#include "platform/data/registry.h"

namespace engine {

void AudioListener::Awake() { AudioSystem::Get().Register(this); }
void AudioListener::OnDestroy() { AudioSystem::Get().Unregister(this); }

SB_REGISTER_COMPONENT(AudioListener, Component) {}

SB_GLOBAL_RESET(AudioListener) {
  AudioListener::volume = 1.0f;
  AudioListener::mute = false;
  AudioListener::pause = false;
  AudioListener::pitch = 1.0f;
}

}  // namespace engine
