// Animator controllers.
#include "fuzz_json_assets.h"
#include "platform/fx/animator_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset("animations/Fuzz.json", data, size, [](const std::string& path, std::string& error) {
    engine::AnimatorController::Load(path, error);
  });
}
