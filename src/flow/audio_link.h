#pragma once
// What the settings need of the sound table (src/audio, a folder above flow): the table binds
// this when it is created, and flow calls it without including the audio's headers. Unbound,
// calling it does nothing. The music's hooks are in flow/music_link.h.
#include "platform/core/hook.h"

namespace game {

struct AudioLink {
  // The global mute of the sound effects (AudioManager.MuteSounds; the mute setting).
  static inline engine::Hook<void(bool)> muteSounds;
};

}  // namespace game
