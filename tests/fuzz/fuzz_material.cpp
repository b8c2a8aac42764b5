// Material files (materials/*.json).
#include "fuzz_json_assets.h"
#include "platform/render/material.h"

// Feeds arbitrary text to the material parser and drops both the result and the error message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    engine::Material::FromText(text, "materials/Fuzz.json", error);
  });
}
