#pragma once
// What the level's flow needs of the music (src/audio, a folder above flow): the music
// controller binds these when it is created. Unbound, calling them does nothing.
#include "platform/core/hook.h"

namespace game {

struct MusicLink {
  // MusicController.SetFreq: the low-pass target of the music (low values muffle it).
  static inline engine::Hook<void(float)> setFreq;
  // MusicController.UpdateMusic: the music's volume, 0 to 1 (the music-volume setting).
  static inline engine::Hook<void(float)> setVolume;
};

}  // namespace game
