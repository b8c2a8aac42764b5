#pragma once
// A sound asset: WAV (PCM 8/16-bit) or OGG Vorbis, mono or stereo. Short clips
// are decoded whole; long ones (music) keep their compressed bytes and are
// decoded in chunks while they play.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDecoder;

class AudioClip {
 public:
  // A packaged clip under <data>/Resources by path without extension ("Music/ambient" ->
  // Resources/Music/ambient.ogg, else .wav). Shared per path. A missing or unreadable file
  // logs one line and gives a silent clip (loadFailed() true, `error` set), so level data that
  // names it still loads and the game plays silence in its place.
  static std::shared_ptr<AudioClip> Load(const std::string& dataPath, std::string& error);
  // Decodes a file by absolute path; null with `error` on failure. Safe on any thread.
  static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
  // Decodes file contents (kind told by the bytes); null with `error` on failure. Safe on any thread.
  static std::shared_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                              std::string& error);
  // A silent clip of no length.
  static std::shared_ptr<AudioClip> Silent(const std::string& name);

  // Clips longer than this many seconds are streamed rather than decoded whole.
  static inline float streamingThreshold = 10.0f;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int64_t samples() const { return frames_; }  // sample frames per channel
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }
  bool streamed() const { return streamed_; }
  bool loadFailed() const { return loadFailed_; }
  bool empty() const { return frames_ == 0; }

  // A fresh decoder positioned at the start (interleaved 16-bit samples).
  std::unique_ptr<AudioDecoder> OpenDecoder() const;
  // Whole decoded samples (interleaved); empty for a streamed OGG.
  const std::vector<int16_t>& pcm() const;

  ~AudioClip();
  // The device buffer holding the whole clip, made on first use (0 without a device).
  unsigned DeviceBuffer();

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  int64_t frames_ = 0;
  bool streamed_ = false;
  bool loadFailed_ = false;
  std::shared_ptr<const std::vector<int16_t>> pcm_;
  std::shared_ptr<const std::vector<uint8_t>> vorbis_;  // compressed bytes of a streamed OGG
  unsigned buffer_ = 0;
  int bufferGeneration_ = -1;
};

}  // namespace engine
