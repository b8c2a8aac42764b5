#pragma once
// Plays an AudioClip from this object: 2D (spatialBlend 0) or positioned in
// the world (1) with distance attenuation between minDistance and maxDistance.
#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace engine {

class AudioClip;
class AudioVoice;
struct VoiceParams;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  float spatialBlend = 0.0f;  // 0 = 2D, 1 = 3D
  float minDistance = 1.0f;   // full volume up to here
  float maxDistance = 500.0f; // attenuation (min/distance) stops here
  // Plays apart from the listener-wide effects: the listener's pitch leaves this source alone.
  bool bypassListenerEffects = false;
  bool mute = false;          // plays on without being heard

  // Plays the clip from its start (restarting it if it was playing).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays after `seconds` of real time.
  void PlayDelayed(float seconds);
  // Plays a clip once on top of whatever this source plays, with this source's settings.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  bool isPlaying() const;
  // Seconds into the clip being played.
  float time() const;
  // Main voice streams (long clip, or a low-pass filter on this object).
  bool isStreaming() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by the audio system.
  void AudioUpdate(float unscaledDeltaTime);
  void DropDevice();

 private:
  void StartVoice();
  void FillParams(VoiceParams& p, float volumeScale) const;
  std::unique_ptr<AudioVoice> voice_;
  std::vector<std::pair<std::unique_ptr<AudioVoice>, float>> oneShots_;  // voice, volume scale
  float delay_ = -1.0f;  // >= 0 while a delayed play waits
  bool paused_ = false;
  bool registered_ = false;
};

}  // namespace engine
