// Post-processing profiles (postprocess/*.json).
#include "fuzz_json_assets.h"
#include "platform/render/post_process_profile.h"

// Parses arbitrary text as a post-processing profile and, when that succeeds, also runs Reset() on
// the parsed result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    if (auto p = engine::PostProcessProfile::FromText(text, "postprocess/Fuzz.json", error)) p->Reset();
  });
}
