#pragma once
// The music player: three tracks (ambient, intense, battle) taken from the
// packaged resources when it is created, then replaced by the loose OGG files
// of the data folder's Resources/Music once those have been read; it starts
// the ambient track and eases the volume of its audio source toward a target.
#include <memory>

#include "audio/music_type.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioClip;
class AudioFileRequest;
class AudioSource;
}  // namespace engine

namespace game {

class Music : public engine::Component {
 public:
  static inline engine::Ref<Music> Instance;

  void Awake() override;
  void Update() override;

  // Raises the target volume to 1 and, for a MusicType value, plays that track from its start;
  // any other value only changes the target and the rate.
  void PlayMusic(int t, float fadeSpeed);
  void PlayMusic(MusicType t, float fadeSpeed) { PlayMusic(static_cast<int>(t), fadeSpeed); }
  // Fades to silence at `fadeSpeed`; the track keeps playing.
  void StopMusic(float fadeSpeed);

  engine::AudioSource* source() const { return music_.get(); }
  const std::shared_ptr<engine::AudioClip>& track(MusicType t) const;
  float desiredVolume() const { return desiredVolume_; }
  float fadeSpeed() const { return fadeSpeed_; }
  // The eased volume before the music-volume setting scales it (see MusicController).
  float fadeVolume() const { return fade_; }
  // True until the loose ambient track has been read (or failed) and the ambient track started.
  bool loading() const { return loading_; }

 private:
  void PollRequests();

  engine::Ref<engine::AudioSource> music_;
  float fadeSpeed_ = 1.0f;
  float desiredVolume_ = 0.7f;
  float fade_ = 0.0f;
  std::shared_ptr<engine::AudioClip> ambient_, intense_, battle_;
  std::shared_ptr<engine::AudioFileRequest> ambientReq_, intenseReq_, battleReq_;
  bool loading_ = false;
};

}  // namespace game
