/*
 * Converts a recorded run to its stored bytes and back, and blends poses between samples for
 * playback. EncodeGhost writes header, level name, samples and checksum through Writer, and
 * DecodeGhost takes the same fields in the same order through Reader, so a change to one side
 * needs its match on the other. Reader does no bounds checks: DecodeGhost proves the length first.
 * Angles and heights pass through paired helpers that round to the stored precision.
 */
#include "flow/ghost_file.h"

#include <array>
#include <cmath>
#include <cstring>

namespace game {
namespace {

// Adds up to 21 bytes, so with an empty name and no samples the smallest well-formed length is 25
// including the checksum.
constexpr size_t kFixedHeader = 4 + 2 + 2 + 4 + 4 + 4 + 1;  // up to and with the name's length

// Builds every wider number from U8, low byte first, so the stored order does not depend on the
// machine's own.
class Writer {
 public:
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // Copies the bit pattern, so a float comes back exactly, NaN and infinity included; DecodeGhost
  // has to filter those.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    U32(v);
  }
};

// Keeps a reference to the bytes, so the string must outlive it. Each read advances the position
// unchecked.
class Reader {
 public:
  Reader(const std::string& b, size_t at) : b_(b), at_(at) {}
  uint8_t U8() { return static_cast<uint8_t>(b_[at_++]); }
  uint16_t U16() {
    // The low half is read in its own statement because the order in which the two sides of | are
    // evaluated is not fixed.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (static_cast<uint16_t>(U8()) << 8));
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  size_t at() const { return at_; }

 private:
  const std::string& b_;
  size_t at_;
};

// Rounding can reach a full turn: 359.999 degrees gives 65536, which the mask wraps to 0, the same
// heading. 90 degrees gives 16384.
uint16_t YawBits(float yaw) {
  const double turn = static_cast<double>(engine::Mathf::Repeat(std::isfinite(yaw) ? yaw : 0.0f, 360.0f)) / 360.0;
  return static_cast<uint16_t>(static_cast<uint32_t>(std::lround(turn * 65536.0)) & 0xFFFFu);
}
float YawOf(uint16_t bits) { return static_cast<float>(bits) * (360.0f / 65536.0f); }

// The clamp keeps the result within -9000 to 9000, the range DecodeGhost accepts; 12.34 degrees is
// stored as 1234.
int16_t PitchBits(float pitch) {
  const float p = std::isfinite(pitch) ? std::fmax(-90.0f, std::fmin(90.0f, pitch)) : 0.0f;
  return static_cast<int16_t>(std::lround(p * 100.0f));
}
float PitchOf(int16_t bits) { return static_cast<float>(bits) / 100.0f; }

// 65.535 is the largest height 16 bits of thousandths can hold. A height that is not finite
// becomes 1, the default scale.
uint16_t HeightBits(float h) {
  const float c = std::isfinite(h) ? std::fmax(0.0f, std::fmin(65.535f, h)) : 1.0f;
  return static_cast<uint16_t>(std::lround(c * 1000.0f));
}
float HeightOf(uint16_t bits) { return static_cast<float>(bits) / 1000.0f; }

// Finite and within a thousand kilometres: no run goes further, and the blend between two
// samples cannot overflow.
bool InWorld(const engine::Vector3& v) {
  constexpr float kFar = GhostRecording::kMaxCoordinate;
  return std::fabs(v.x) <= kFar && std::fabs(v.y) <= kFar && std::fabs(v.z) <= kFar;  // false for NaN
}

}  // namespace

uint32_t GhostChecksum(const uint8_t* data, size_t size) {
  // Built once, on the first call: each entry is the remainder of one byte value, which lets the
  // loop below take a byte at a time instead of a bit.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

GhostSample GhostRecording::At(double steps) const {
  if (samples.empty()) return GhostSample{};
  if (!(steps > 0.0)) return samples.front();  // NaN too
  const double last = static_cast<double>(samples.size() - 1);
  // Also covers a single sample, and guarantees that i + 1 below is a valid index.
  if (steps >= last) return samples.back();
  // For 2.25 steps, i is 2 and f is 0.25: a quarter of the way from sample 2 to sample 3.
  const size_t i = static_cast<size_t>(steps);
  const float f = static_cast<float>(steps - static_cast<double>(i));
  const GhostSample& a = samples[i];
  const GhostSample& b = samples[i + 1];
  GhostSample s;
  s.position = engine::LerpUnclamped(a.position, b.position, f);
  // From 350 to 10 degrees the difference is +20, not -340; at f = 0.75 the sum is 365, which
  // Repeat brings back to 5.
  s.yaw = engine::Mathf::Repeat(a.yaw + engine::Mathf::DeltaAngle(a.yaw, b.yaw) * f, 360.0f);
  s.pitch = engine::Mathf::LerpUnclamped(a.pitch, b.pitch, f);
  s.height = engine::Mathf::LerpUnclamped(a.height, b.height, f);
  // Flags are bits and cannot be blended, so the nearer sample's are used.
  s.flags = f < 0.5f ? a.flags : b.flags;
  return s;
}

float GhostRecording::Duration() const {
  // N samples span N - 1 steps: 51 samples at 0.02 s last one second.
  return samples.empty() ? 0.0f : static_cast<float>(samples.size() - 1) * step;
}

std::string EncodeGhost(const GhostRecording& r) {
  Writer w;
  // The cut keeps the length within both its single byte and the limit DecodeGhost checks.
  const std::string name = r.level.substr(0, GhostRecording::kMaxLevelName);
  w.bytes.reserve(kFixedHeader + name.size() + r.samples.size() * GhostRecording::kSampleBytes + 4);
  for (char c : GhostRecording::kMagic) w.U8(static_cast<uint8_t>(c));
  w.U16(GhostRecording::kVersion);
  w.U16(GhostRecording::kSampleBytes);
  w.F32(r.step);
  w.F32(r.runTime);
  w.U32(static_cast<uint32_t>(r.samples.size()));
  w.U8(static_cast<uint8_t>(name.size()));
  w.bytes += name;
  for (const GhostSample& s : r.samples) {
    w.F32(s.position.x);
    w.F32(s.position.y);
    w.F32(s.position.z);
    w.U16(YawBits(s.yaw));
    w.U16(static_cast<uint16_t>(PitchBits(s.pitch)));
    w.U16(HeightBits(s.height));
    w.U8(s.flags);
  }
  w.U32(GhostChecksum(reinterpret_cast<const uint8_t*>(w.bytes.data()), w.bytes.size()));
  // The move is needed because a member of a local is not moved out by a plain return.
  return std::move(w.bytes);
}

bool DecodeGhost(const std::string& bytes, GhostRecording& out, std::string& why) {
  out = GhostRecording{};
  // Checked before the length, so a short file of another kind is named as such; under four bytes
  // it counts as truncated.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), GhostRecording::kMagic, 4) != 0) {
    why = "not a ghost file";
    return false;
  }
  if (bytes.size() < kFixedHeader + 4) {
    why = "truncated (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  Reader r(bytes, 4);
  const uint16_t version = r.U16();
  if (version != GhostRecording::kVersion) {
    why = "version " + std::to_string(version) + ", this game reads version " +
          std::to_string(GhostRecording::kVersion);
    return false;
  }
  const uint16_t sampleBytes = r.U16();
  if (sampleBytes != GhostRecording::kSampleBytes) {
    why = "samples of " + std::to_string(sampleBytes) + " bytes";
    return false;
  }
  const float step = r.F32();
  const float runTime = r.F32();
  const uint32_t count = r.U32();
  const uint8_t nameLength = r.U8();
  // Both limits are checked before the count is used for a size or an allocation, so a damaged
  // header cannot ask for a huge one.
  if (count > GhostRecording::kMaxSamples || nameLength > GhostRecording::kMaxLevelName) {
    why = "a header no run writes";
    return false;
  }
  // A 6-letter name and 2 samples need 21 + 6 + 38 + 4 = 69 bytes. An exact match keeps every
  // later read in bounds.
  const size_t expected = kFixedHeader + nameLength + static_cast<size_t>(count) * sampleBytes + 4;
  if (bytes.size() != expected) {
    why = bytes.size() < expected ? "truncated (" + std::to_string(bytes.size()) + " of " +
                                        std::to_string(expected) + " bytes)"
                                  : std::to_string(bytes.size() - expected) + " bytes too many";
    return false;
  }
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  Reader tail(bytes, bytes.size() - 4);
  if (tail.U32() != GhostChecksum(data, bytes.size() - 4)) {
    why = "bad checksum";
    return false;
  }
  if (count == 0 || !std::isfinite(step) || !(step > 0.0f) || !std::isfinite(runTime) || !(runTime > 0.0f)) {
    why = "no run in it";
    return false;
  }
  // Filled apart from out, so a failure part way through the samples leaves out empty.
  GhostRecording rec;
  rec.step = step;
  rec.runTime = runTime;
  rec.level = bytes.substr(r.at(), nameLength);
  Reader s(bytes, r.at() + nameLength);
  rec.samples.resize(count);
  for (GhostSample& g : rec.samples) {
    g.position.x = s.F32();
    g.position.y = s.F32();
    g.position.z = s.F32();
    g.yaw = YawOf(s.U16());
    // The cast back to signed restores negative pitches: 0xFFFF becomes -1, a hundredth of a
    // degree upwards.
    const int16_t pitch = static_cast<int16_t>(s.U16());
    g.pitch = PitchOf(pitch);
    g.height = HeightOf(s.U16());
    g.flags = s.U8();
    // A matching checksum shows only that the bytes are as written, not that the values are
    // usable, so they are checked too.
    if (!InWorld(g.position)) {
      why = "a position outside the world";
      return false;
    }
    if (pitch < -9000 || pitch > 9000) {
      why = "a view past straight up or down";
      return false;
    }
  }
  out = std::move(rec);
  why.clear();
  return true;
}

}  // namespace game
