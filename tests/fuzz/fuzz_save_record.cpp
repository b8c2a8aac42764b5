// The save record's XML text ("save" in the stored preferences): read, and when it reads, written
// again and read back to the same values.
#include <cstdlib>

#include "flow/player_save.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  game::PlayerSave save;
  std::string error;
  if (!game::PlayerSave::Deserialize(text, save, error)) return 0;
  const std::string again = save.Serialize();
  game::PlayerSave back;
  if (!game::PlayerSave::Deserialize(again, back, error)) std::abort();  // what it writes, it reads
  if (back.Serialize() != again) std::abort();
  return 0;
}
