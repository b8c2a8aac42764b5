/*
 * Keeps a raw pointer to the listener registered with the audio system from Awake until OnDestroy.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/data/registry.h"

namespace engine {

void AudioListener::Awake() { AudioSystem::Get().Register(this); }
void AudioListener::OnDestroy() { AudioSystem::Get().Unregister(this); }

SB_REGISTER_COMPONENT(AudioListener, Component) {}

}  // namespace engine
