// Ghost files: whatever the bytes, reading them either refuses them with a reason or gives a
// recording that can be replayed anywhere along it and is stored again the same way. Each input
// is read twice: as it is, and with its last four bytes replaced by the right checksum, so that
// changed headers and samples get past the checksum to the checks behind it.
#include <cmath>
#include <cstdlib>

#include "flow/ghost_file.h"
#include "fuzz_support.h"

namespace {

void Check(const std::string& bytes) {
  game::GhostRecording r;
  std::string why;
  if (!game::DecodeGhost(bytes, r, why)) {
    if (why.empty() || !r.samples.empty()) std::abort();
    return;
  }
  if (r.samples.empty() || !(r.runTime > 0.0f) || !(r.step > 0.0f)) std::abort();
  const double last = static_cast<double>(r.samples.size());
  for (double place : {-1.0, 0.0, 0.37, last * 0.5, last - 1.25, last + 4.0}) {
    const game::GhostSample s = r.At(place);
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y) || !std::isfinite(s.position.z) ||
        !std::isfinite(s.yaw) || !std::isfinite(s.pitch) || !std::isfinite(s.height))
      std::abort();
  }
  // Read back, a stored recording is stored again byte for byte.
  if (game::EncodeGhost(r) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (size >= 4) {
    const uint32_t crc = game::GhostChecksum(data, size - 4);
    for (int i = 0; i < 4; ++i) bytes[size - 4 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    Check(bytes);
  }
  return 0;
}
