// Layer names and the collision matrix (layers.json).
#include "fuzz_json_assets.h"
#include "platform/core/layers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    engine::Layers::LoadFromJsonText(text, "layers.json", error);
    engine::Layers::ResetDefaults();
  });
}
