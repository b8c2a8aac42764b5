#pragma once
// A ghost: the path of one run of a level (where the player's body was, where it looked and how
// tall it stood at every fixed step) and the time the run took, with its stored form, a small
// binary file (docs/ghosts.md):
//
//   "SBGH", version (u16), bytes per sample (u16), step (f32), run time (f32), sample count (u32),
//   level name (u8 length, then its bytes), the samples, CRC-32 of everything before it (u32).
//
// A sample is 19 bytes: position (3 x f32), yaw (u16, a turn in 65536 parts), pitch (i16,
// hundredths of a degree), the body's height scale (u16, thousandths), flags (u8). At 50 steps a
// second a minute of run is 57 000 bytes. All numbers little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/mathf.h"

namespace game {

struct GhostSample {
  engine::Vector3 position{0.0f};  // the body's simulated position, world space
  float yaw = 0.0f;                // view heading, degrees in [0, 360)
  float pitch = 0.0f;              // view pitch, degrees in [-90, 90]; positive looks down
  float height = 1.0f;             // the body's scale along y (lower while crouched or sliding)
  uint8_t flags = 0;               // kRewinding

  static constexpr uint8_t kRewinding = 1;  // being pulled back to the spawn point (a pickup's rewind)
};

struct GhostRecording {
  static constexpr char kMagic[4] = {'S', 'B', 'G', 'H'};
  static constexpr uint16_t kVersion = 1;
  static constexpr uint16_t kSampleBytes = 19;
  static constexpr size_t kMaxLevelName = 64;
  // One hour of fixed steps: a longer run is not kept (a file stays under 3.5 MB).
  static constexpr uint32_t kMaxSamples = 50u * 60u * 60u;
  // Metres from the origin along any axis that a stored position may lie.
  static constexpr float kMaxCoordinate = 1.0e6f;

  std::string level;     // the scene's name ("Level3")
  float step = 0.02f;    // seconds between samples (the fixed step)
  float runTime = 0.0f;  // the level timer's value at the finish, seconds
  std::vector<GhostSample> samples;

  // The pose `steps` fixed steps after the level started, blended between the two samples around
  // it (heading the short way round); before the first sample the first, after the last the last.
  // An empty recording gives a default sample.
  GhostSample At(double steps) const;
  // Seconds from the first sample to the last.
  float Duration() const;
};

// The stored bytes of a recording; its samples are rounded to the stored precision.
std::string EncodeGhost(const GhostRecording& recording);
// Reads stored bytes. False with a short reason (for a log line) when the bytes are not a whole,
// readable ghost of this version: too short, another kind of file, another version, a length
// that does not match, a checksum that does not match, or values no run produces (no samples,
// a step or time that is not a positive number, a position that is not finite or lies more than
// kMaxCoordinate out, a pitch past
// straight up or down).
bool DecodeGhost(const std::string& bytes, GhostRecording& out, std::string& why);

// CRC-32 (the common reflected form, polynomial 0xEDB88320) of a byte range.
uint32_t GhostChecksum(const uint8_t* data, size_t size);

}  // namespace game
