// Quality presets (quality.json).
#include "fuzz_json_assets.h"
#include "platform/render/quality_settings.h"

// Parses the input as presets with the asset caches emptied around it, then switches levels if
// that succeeded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunJsonAsset(data, size, [](const std::string& text, std::string& error) {
    // Levels start at -1 and end one past kMaxLevel, so out-of-range requests run too.
    if (engine::QualitySettings::LoadText(text, "quality.json", error))
      for (int level = -1; level <= engine::QualitySettings::kMaxLevel + 1; ++level)
        engine::QualitySettings::SetQualityLevel(level);
  });
}
