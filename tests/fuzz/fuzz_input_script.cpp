// The timed input script of headless runs.
#include "fuzz_support.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  engine::InputScript script;
  std::string error;
  if (script.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error)) {
    // Apply in a few steps, as frames would.
    for (double t = 0.0; t < 2.0 && !script.finished(); t += 0.5) script.ApplyUntil(t);
    script.ApplyUntil(1e300);
  }
  return 0;
}
