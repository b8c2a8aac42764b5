// The input map (input.json).
#include "fuzz_json_assets.h"
#include "platform/input/input_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset("input.json", data, size, [](const std::string& path, std::string& error) {
    engine::InputMap map;
    engine::InputMap::Load(path, map, error);
  });
}
