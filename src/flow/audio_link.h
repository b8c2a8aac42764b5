#pragma once
// What the level's flow and the settings need of the audio, whose folder sits
// above flow: the music controller and the sound table bind these when they
// are created, and flow calls them without including the audio's headers.
// With nothing bound a call does nothing (a scene without music or sound table).
#include "platform/core/hook.h"

namespace game {

struct AudioLink {
  // The music output's volume, 0 to 1 (MusicController.UpdateMusic; the music-volume setting).
  static inline engine::Hook<void(float)> setMusicVolume;
  // The low-pass target as a fraction of 22000 Hz (MusicController.SetFreq; 0.02 at level start).
  static inline engine::Hook<void(float)> setMusicFreq;
  // The global mute of the sound effects (AudioManager.MuteSounds; the mute setting).
  static inline engine::Hook<void(bool)> muteSounds;
};

}  // namespace game
