// The ghost file: what a recording keeps through its stored form, how big a minute of run is, the
// blend between steps, and the files that are refused (each with its reason).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "flow/ghost_file.h"

namespace game {
namespace {

// Builds a recording from formulas alone, so every call with the same count gives the same
// samples. The ranges stay legal for the decoder: yaw in 0 to 360, pitch from -89 up to just under
// 89, and a run time above zero. Low height and the rewinding flag come on different periods
// (every 7th and every 5th sample), so both occur alone and together. A count of 0 gives a run
// time with no samples, which the refusal table uses.
GhostRecording Sample(size_t count) {
  GhostRecording r;
  r.level = "Level3";
  r.runTime = 12.345f;
  for (size_t i = 0; i < count; ++i) {
    GhostSample s;
    const float t = static_cast<float>(i);
    s.position = {0.125f * t - 3.0f, 1.5f + std::sin(t * 0.1f), 22.0f * 0.02f * t};
    s.yaw = std::fmod(t * 7.3f, 360.0f);
    s.pitch = -89.0f + std::fmod(t * 3.1f, 178.0f);
    s.height = i % 7 == 0 ? 1.05f : 1.5f;
    s.flags = i % 5 == 0 ? GhostSample::kRewinding : 0;
    r.samples.push_back(s);
  }
  return r;
}

// Puts a fresh checksum on bytes changed on purpose, so only the change itself is wrong.
void Reseal(std::string& b) {
  const uint32_t crc = GhostChecksum(reinterpret_cast<const uint8_t*>(b.data()), b.size() - 4);
  for (int i = 0; i < 4; ++i) b[b.size() - 4 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

// Overwrites 4 bytes in place without a bounds check, so the caller keeps `at` inside the file and
// reseals afterwards.
void PutF32(std::string& b, size_t at, float f) { std::memcpy(&b[at], &f, 4); }

TEST(GhostFile, ARecordingComesBackAsStoredWithinItsPrecisionAndAMinuteFitsIn64KB) {
  const GhostRecording r = Sample(3000);  // a minute of 50 steps a second
  const std::string bytes = EncodeGhost(r);
  EXPECT_LE(bytes.size(), 64u * 1024u);
  // For 3000 samples this is 21 + 6 + 57000 + 4 = 57031 bytes, under the 65536 allowed. A larger
  // sample would soon break the limit: 22 bytes each already gives 66031.
  EXPECT_EQ(bytes.size(), 21u + r.level.size() + 19u * r.samples.size() + 4u);

  GhostRecording back;
  std::string why;
  ASSERT_TRUE(DecodeGhost(bytes, back, why)) << why;
  EXPECT_EQ(back.level, "Level3");
  EXPECT_EQ(back.runTime, r.runTime);
  EXPECT_EQ(back.step, r.step);
  ASSERT_EQ(back.samples.size(), r.samples.size());
  for (size_t i = 0; i < r.samples.size(); ++i) {
    const GhostSample& a = r.samples[i];
    const GhostSample& b = back.samples[i];
    // Positions must survive bit for bit, while the angles and the height are rounded when stored
    // and get a tolerance below.
    ASSERT_EQ(a.position, b.position) << i;
    // The remainder folds the difference into -180 to 180, so 359.999 read back as 0 counts as
    // 0.001 apart and not as nearly a full turn.
    EXPECT_NEAR(std::fabs(std::remainder(a.yaw - b.yaw, 360.0f)), 0.0f, 0.006f) << i;
    EXPECT_NEAR(a.pitch, b.pitch, 0.005f) << i;
    EXPECT_NEAR(a.height, b.height, 0.0005f) << i;
    EXPECT_EQ(a.flags, b.flags) << i;
  }
  // Stored once, a recording is stored the same way again.
  EXPECT_EQ(EncodeGhost(back), bytes);
}

TEST(GhostFile, ThePoseBetweenStepsIsBlendedAndTheHeadingTurnsTheShortWay) {
  GhostRecording r;
  GhostSample a, b;
  a.position = {0, 1, 0};
  a.yaw = 350.0f;
  a.height = 1.5f;
  b.position = {2, 1, 4};
  b.yaw = 10.0f;
  b.pitch = 20.0f;
  b.height = 1.05f;
  r.samples = {a, b};
  // The argument counts steps, not seconds: 0.5 is halfway from the first sample to the second.
  // From 350 to 10 degrees the short way is +20, so the middle is 360, the same heading as 0; a
  // plain average would face backwards at 180.
  const GhostSample mid = r.At(0.5);
  EXPECT_FLOAT_EQ(mid.position.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.position.z, 2.0f);
  EXPECT_NEAR(std::fabs(std::remainder(mid.yaw, 360.0f)), 0.0f, 1e-4f) << mid.yaw;
  EXPECT_FLOAT_EQ(mid.pitch, 10.0f);
  EXPECT_FLOAT_EQ(mid.height, 1.275f);
  // Places outside the path hold its nearest end. NaN needs its own attention because it fails
  // every ordered comparison, and here it has to give the first sample.
  EXPECT_EQ(r.At(-3.0).position, a.position);
  EXPECT_EQ(r.At(std::numeric_limits<double>::quiet_NaN()).position, a.position);
  EXPECT_EQ(r.At(7.0).position, b.position);
  // Two samples span one step, so the duration is (2 - 1) * 0.02 seconds.
  EXPECT_FLOAT_EQ(r.Duration(), 0.02f);
}

TEST(GhostFile, FilesThatAreNoWholeGhostOfThisVersionAreRefusedWithTheirReason) {
  const std::string good = EncodeGhost(Sample(10));
  // Sample k begins at header + 19 * k, and the offsets in the table are counted from there:
  // position at 0, 4 and 8, pitch at 14.
  const size_t header = 21 + 6;  // fixed part and "Level3"
  const struct {
    const char* name;
    std::function<std::string()> bytes;
    // A fragment looked for in the decoder's message. It shows that the intended check refused the
    // file and not another one that happened to run first.
    const char* reason;
  } cases[] = {
      {"empty", [] { return std::string(); }, "truncated"},
      {"a few bytes of it", [&] { return good.substr(0, 9); }, "truncated"},
      {"one byte short", [&] { return good.substr(0, good.size() - 1); }, "truncated"},
      {"cut inside the samples", [&] { return good.substr(0, header + 19 * 4 + 3); }, "truncated"},
      {"a byte too many", [&] { return good + "x"; }, "too many"},
      {"another kind of file", [] { return std::string("\x89PNG\r\n\x1a\n....................................", 40); }, "not a ghost"},
      {"another version",
       [&] {
         // Byte 4 holds the version. With a fresh checksum on the file, the version is the only
         // thing left to refuse.
         std::string b = good;
         b[4] = 2;
         Reseal(b);
         return b;
       },
       "version 2"},
      {"other sample size",
       [&] {
         // Byte 6 holds the size of one sample, 19 in a good file.
         std::string b = good;
         b[6] = 20;
         Reseal(b);
         return b;
       },
       "samples of 20"},
      {"a changed sample", [&] {
         // Left unsealed on purpose: one flipped bit in the first sample's height above ground
         // must be caught by the checksum alone.
         std::string b = good;
         b[header + 5] ^= 0x40;
         return b;
       },
       "bad checksum"},
      {"a changed checksum", [&] {
         // Here the samples are intact and the stored checksum itself is wrong.
         std::string b = good;
         b[b.size() - 1] ^= 1;
         return b;
       },
       "bad checksum"},
      {"a position that is not a number",
       [&] {
         std::string b = good;
         // Sample 3's x. The checksum is made valid again, so only the check of the values can
         // refuse it.
         PutF32(b, header + 19 * 3, std::numeric_limits<float>::quiet_NaN());
         Reseal(b);
         return b;
       },
       "outside the world"},
      {"a position far past any level (the blend to its neighbour would overflow)",
       [&] {
         std::string b = good;
         // Both heights are finite floats, so a test for NaN and infinity would let them pass.
         // Their difference is 6e38, past the float maximum of about 3.4e38, and would turn
         // infinite in the blend.
         PutF32(b, header + 19 * 3 + 4, -3e38f);
         PutF32(b, header + 19 * 4 + 4, 3e38f);
         Reseal(b);
         return b;
       },
       "outside the world"},
      {"a pitch past straight down",
       [&] {
         std::string b = good;
         // The pitch is stored low byte first: 0x2329 is 9001, or 90.01 degrees, just one step
         // past the limit.
         b[header + 19 * 2 + 14] = static_cast<char>(0x29);  // 9001 hundredths of a degree
         b[header + 19 * 2 + 15] = static_cast<char>(0x23);
         Reseal(b);
         return b;
       },
       "past straight"},
      {"no time",
       [&] {
         std::string b = good;
         // The run time is the float at byte 12.
         PutF32(b, 12, -1.0f);
         Reseal(b);
         return b;
       },
       "no run"},
      {"no samples",
       [] {
         // The encoder writes this file whole and with its own checksum, so no reseal is needed;
         // the run time is valid and only the samples are lacking.
         GhostRecording empty = Sample(0);
         return EncodeGhost(empty);
       },
       "no run"},
      {"a count past an hour of steps",
       [&] {
         std::string b = good;
         // The sample count starts at byte 16, so it now reads 16777215, where an hour at 50 steps
         // a second is 180000. The expected reason is the header and not truncation: the count has
         // to be judged before a file size is worked out from it.
         b[16] = b[17] = b[18] = static_cast<char>(0xFF);
         Reseal(b);
         return b;
       },
       "header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with two samples in it, so the last check proves that a refusal empties the output. A
    // fresh recording would pass that check without any clearing.
    GhostRecording out = Sample(2);
    std::string why;
    EXPECT_FALSE(DecodeGhost(c.bytes(), out, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_TRUE(out.samples.empty()) << "nothing of a refused file is kept";
  }
}

}  // namespace
}  // namespace game
