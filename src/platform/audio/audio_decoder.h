#pragma once
// Sequential reader of a clip's samples (interleaved 16-bit), used to stream
// long clips and to run filters on what is played.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  // Reads up to `frames` sample frames into `out` (frames * channels values); returns the
  // number read, 0 at the end.
  virtual int Read(int16_t* out, int frames) = 0;
  virtual bool Rewind() = 0;
  virtual int64_t position() const = 0;  // frame of the next Read
};

// Reads already decoded samples.
std::unique_ptr<AudioDecoder> MakePcmDecoder(std::shared_ptr<const std::vector<int16_t>> pcm, int channels);
// Decodes OGG Vorbis bytes as it goes; null when the bytes cannot be opened.
std::unique_ptr<AudioDecoder> MakeVorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes);

}  // namespace engine
