#pragma once
// One playing sound inside the audio layer: a device source fed either the
// clip's whole buffer or a stream of decoded chunks (through the source's
// low-pass filter when it has one). Without a device a voice still keeps time,
// so game code sees the same isPlaying/time as with sound.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/biquad.h"

namespace engine {

class AudioClip;
class AudioDecoder;

struct VoiceParams {
  float gain = 1.0f;
  float pitch = 1.0f;
  float position[3] = {0, 0, 0};  // relative to the listener, device axes
  float spread = 0.0f;            // 0 point source .. 1 all around (2D)
  bool loop = false;
  bool paused = false;
};

struct FilterSettings {
  float cutoffFrequency;
  float resonanceQ;
};

class AudioVoice {
 public:
  static constexpr int kChunkFrames = 1024;
  static constexpr int kMaxBuffers = 12;
  static constexpr int kStartBuffers = 4;

  AudioVoice(std::shared_ptr<AudioClip> clip, bool stream);
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  void Play(const VoiceParams& p, const FilterSettings* filter);
  void Stop();
  // Applies parameters, refills the stream, advances a silent voice.
  void Update(float dt, const VoiceParams& p, const FilterSettings* filter);
  // The device is going away: keep going silently from the current time.
  void DropDevice();

  bool playing() const { return playing_; }
  float time() const;
  bool streaming() const { return stream_; }
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  int underruns() const { return underruns_; }

 private:
  void Apply(const VoiceParams& p);
  void Refill(const FilterSettings* filter, bool loop);
  void ReleaseDeviceObjects();

  std::shared_ptr<AudioClip> clip_;
  bool stream_;
  bool playing_ = false;
  bool paused_ = false;
  bool loop_ = false;
  unsigned source_ = 0;
  int generation_ = -1;
  // Streaming
  std::unique_ptr<AudioDecoder> decoder_;
  bool decoderEnded_ = false;
  std::deque<std::pair<unsigned, int64_t>> queued_;  // buffer, clip frame it starts at
  std::vector<unsigned> freeBuffers_;
  std::vector<unsigned> allBuffers_;
  std::vector<int16_t> scratch_;
  LowPassBiquad biquad_;
  bool filterWasOn_ = false;
  int targetQueued_ = kStartBuffers;
  int underruns_ = 0;
  // Silent time keeping
  double silentTime_ = 0.0;
};

}  // namespace engine
