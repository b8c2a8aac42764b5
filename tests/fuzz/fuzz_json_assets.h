#pragma once
// The JSON asset loaders, each through its text entry point (no file involved).
#include <string>

#include "fuzz_support.h"
#include "platform/data/assets.h"

namespace fuzz {

// Calls `load` with the input as text, with the asset caches empty before and after.
template <class Load>
int RunJsonAsset(const uint8_t* data, size_t size, Load load) {
  InitEngine();
  engine::Assets::ClearCaches();
  std::string error;
  load(std::string(reinterpret_cast<const char*>(data), size), error);
  engine::Assets::ClearCaches();
  return 0;
}

}  // namespace fuzz
