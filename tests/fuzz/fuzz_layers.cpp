// Layer names and the collision matrix (layers.json).
#include "fuzz_json_assets.h"
#include "platform/core/layers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset("layers-fuzz.json", data, size, [](const std::string& path, std::string& error) {
    engine::Layers::LoadFromFile(engine::Assets::FullPath(path), error);
    engine::Layers::ResetDefaults();
  });
}
