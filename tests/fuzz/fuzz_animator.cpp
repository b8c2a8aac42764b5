// Animator controllers.
#include "fuzz_json_assets.h"
#include "platform/fx/animator_controller.h"

// Feeds arbitrary text to the animator controller parser; a rejected input is a normal result and
// returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    engine::AnimatorController::FromText(text, "animations/Fuzz.json", error);
  });
}
