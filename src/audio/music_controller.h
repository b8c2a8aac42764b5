#pragma once
// The music output's low-pass filter and volume knob. The filter (on the same
// object as the controller and the music's audio source) eases toward a target
// cutoff; the music-volume setting turns the knob through UpdateMusic.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioLowPassFilter;
class AudioSource;
}  // namespace engine

namespace game {

class MusicController : public engine::Component {
 public:
  static inline engine::Ref<MusicController> Instance;

  // Level data: the music output whose volume the settings control.
  engine::Ref<engine::AudioSource> music;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Target cutoff = f x 22000 Hz (0.02 is 440 Hz, 1 fully open).
  void SetFreq(float f);
  // The music's volume becomes f (held within 0 to 1).
  void UpdateMusic(float f);

  float desiredFreq() const { return desiredFreq_; }
  // The last volume given to UpdateMusic (1 until then).
  float volume() const { return volume_; }
  engine::AudioLowPassFilter* lowpass() const { return lowpass_.get(); }

 private:
  engine::Ref<engine::AudioLowPassFilter> lowpass_;
  float desiredFreq_ = 440.0f;
  float volume_ = 1.0f;
};

}  // namespace game
