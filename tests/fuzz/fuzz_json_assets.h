#pragma once
// The JSON asset loaders, fed through the file each one reads in a private data folder (the
// loaders take data paths; the text goes to a temporary file first).
#include "fuzz_support.h"
#include "platform/data/assets.h"

namespace fuzz {

// Writes the input as <temp data>/<dataPath>, drops the asset caches, and calls `load`.
template <class Load>
int RunJsonAsset(const char* dataPath, const uint8_t* data, size_t size, Load load) {
  InitEngine();
  WriteDataFile(dataPath, data, size);
  engine::Assets::ClearCaches();
  std::string error;
  AllowingKnownJsonNumberOverflow([&] { load(std::string(dataPath), error); });
  engine::Assets::ClearCaches();
  return 0;
}

}  // namespace fuzz
