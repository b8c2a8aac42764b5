// Image files (PNG, JPEG, BMP, TGA, GIF, ...).
#include <vector>

#include "fuzz_support.h"
#include "platform/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  std::string error;
  engine::DecodeImageBytes(data, size, "fuzz", w, h, rgba, error);
  return 0;
}
