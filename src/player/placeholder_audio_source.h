#pragma once
// A silent stand-in for the engine's audio source, with the members the player's
// sounds use (volume, loop, Play, Stop). It keeps the slide sounds' logic running
// and observable until the audio engine's AudioSource replaces it in the data.
#include "platform/core/component.h"

namespace game {

class PlaceholderAudioSource : public engine::Component {
 public:
  // Level data
  float volume = 1.0f;  // held within [0, 1] like a real source
  bool loop = false;
  bool playOnAwake = false;

  void Awake() override;

  void Play();
  void Stop() { isPlaying_ = false; }
  void SetVolume(float v);
  bool isPlaying() const { return isPlaying_; }
  // How many times Play was called; lets tests hear a silent source.
  int playCount() const { return playCount_; }

 private:
  bool isPlaying_ = false;
  int playCount_ = 0;
};

}  // namespace game
