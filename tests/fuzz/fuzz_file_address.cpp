// file: addresses of audio requests, resolved against the data and user folders.
#include "fuzz_support.h"
#include "platform/audio/audio_file_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  fuzz::TempDataFolder();
  std::string path, error;
  bool exists = false;
  engine::AudioFileRequest::ResolveAddress(std::string(reinterpret_cast<const char*>(data), size), path, exists, error);
  return 0;
}
