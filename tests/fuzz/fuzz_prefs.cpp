// The stored preferences file.
#include "fuzz_support.h"
#include "platform/core/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (engine::Prefs::LoadFromText(text)) {
    // The keys the seeds use, read as every type.
    for (const char* key : {"a", "volume", "best", "sensitivity", ""}) {
      (void)engine::Prefs::GetInt(key, 1);
      (void)engine::Prefs::GetFloat(key, 1.0f);
      (void)engine::Prefs::GetString(key);
    }
  }
  return 0;
}
