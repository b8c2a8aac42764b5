// The input map (input.json).
#include "fuzz_json_assets.h"
#include "platform/input/input_map.h"

// Parses arbitrary text into a new input map on each run, so no bindings carry over between
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    engine::InputMap map;
    engine::InputMap::ParseText(text, "input.json", map, error);
  });
}
