// Audio clips (WAV and OGG Vorbis): decoded whole, and streamed through a decoder with a rewind.
#include <vector>

#include "fuzz_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  engine::AudioClip::streamingThreshold = 0.5f;  // small clips stream too, so both paths run
  std::string error;
  auto clip = engine::AudioClip::FromBytes(std::vector<uint8_t>(data, data + size), "fuzz", error);
  if (!clip) return 0;
  auto decoder = clip->OpenDecoder();
  std::vector<int16_t> chunk(1024 * 2);
  for (int pass = 0; pass < 2; ++pass) {
    int64_t frames = 0;
    for (int n; frames < (int64_t{1} << 22) && (n = decoder->Read(chunk.data(), 1024)) > 0;) frames += n;
    if (!decoder->Rewind()) break;
  }
  return 0;
}
