// Material files (materials/*.json).
#include "fuzz_json_assets.h"
#include "platform/render/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset("materials/Fuzz.json", data, size,
                            [](const std::string& path, std::string& error) { engine::Material::Load(path, error); });
}
