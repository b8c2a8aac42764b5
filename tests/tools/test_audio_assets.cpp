// Checks the committed sound effects and music tracks that tools/audiogen
// makes (see docs/audio-assets.md): formats, lengths, loudness, clean edges
// and seamless loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(SB_DATA_DIR) / "Resources";

struct Pcm {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved, -1..1
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
  std::vector<float> Channel(int c) const {
    std::vector<float> out(Frames());
    for (size_t i = 0; i < out.size(); ++i) out[i] = samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    return out;
  }
};

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads a RIFF/WAVE file by walking its chunks; fails the test on a bad layout.
Pcm ReadWav(const fs::path& path) {
  Pcm pcm;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u) << path;
  if (bytes.size() < 44) return pcm;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << path;
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE") << path;
  EXPECT_EQ(Le32(&bytes[4]) + 8, bytes.size()) << path << ": RIFF size";
  size_t pos = 12;
  bool haveFmt = false;
  while (pos + 8 <= bytes.size()) {
    std::string id(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos) + 4);
    size_t size = Le32(&bytes[pos + 4]);
    size_t body = pos + 8;
    if (body + size > bytes.size()) {
      ADD_FAILURE() << path << ": chunk " << id << " runs past the end of the file";
      return pcm;
    }
    if (id == "fmt " && size >= 16) {
      pcm.format = Le16(&bytes[body]);
      pcm.channels = Le16(&bytes[body + 2]);
      pcm.rate = static_cast<int>(Le32(&bytes[body + 4]));
      pcm.bits = Le16(&bytes[body + 14]);
      haveFmt = true;
    } else if (id == "data") {
      EXPECT_TRUE(haveFmt) << path << ": data before fmt";
      EXPECT_EQ(pcm.bits, 16) << path;
      for (size_t i = 0; i + 1 < size; i += 2)
        pcm.samples.push_back(static_cast<int16_t>(Le16(&bytes[body + i])) / 32768.0f);
    }
    pos = body + size + (size & 1);
  }
  return pcm;
}

// Decodes through the game's own Vorbis reader, streamed or not, so the tracks are checked as
// the game will play them.
Pcm ReadOgg(const fs::path& path) {
  Pcm pcm;
  std::string error;
  auto clip = engine::AudioClip::LoadFile(path.string(), error);
  EXPECT_NE(clip, nullptr) << path << " does not decode: " << error;
  if (!clip) return pcm;
  pcm.channels = clip->channels();
  pcm.rate = clip->frequency();
  auto decoder = clip->OpenDecoder();
  std::vector<int16_t> chunk(4096 * static_cast<size_t>(pcm.channels));
  for (int n; (n = decoder->Read(chunk.data(), 4096)) > 0;)
    for (size_t i = 0; i < static_cast<size_t>(n) * static_cast<size_t>(pcm.channels); ++i)
      pcm.samples.push_back(chunk[i] / 32768.0f);
  EXPECT_GT(pcm.Frames(), 0u) << path << " has no samples";
  EXPECT_EQ(static_cast<int64_t>(pcm.Frames()), clip->samples()) << path << ": decoded length differs from the declared one";
  return pcm;
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

float Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Samples at (or within a hair of) full scale: the signature of clipping.
size_t ClippedSamples(const std::vector<float>& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](float v) { return std::fabs(v) >= 0.999f; }));
}

// How far the wrap from the last sample to the first jumps, compared with the
// ordinary sample-to-sample movement of the same signal. A click at the loop
// point is a jump many times larger than the signal's usual step.
struct Seam {
  float jump = 0;
  float typicalStep = 0;  // RMS of the differences between neighbouring samples
};

Seam MeasureSeam(const std::vector<float>& s) {
  Seam seam;
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += static_cast<double>(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
  seam.typicalStep = static_cast<float>(std::sqrt(sum / static_cast<double>(s.size() - 1)));
  seam.jump = std::fabs(s.front() - s.back());
  return seam;
}

uintmax_t FolderBytes(const fs::path& dir) {
  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

struct EffectCase {
  const char* name;
  bool loop;
  double minSecs, maxSecs;
};

const EffectCase kEffects[] = {
    {"Footstep1", false, 0.05, 0.6}, {"Footstep2", false, 0.05, 0.6},  {"Footstep3", false, 0.05, 0.6},
    {"Footstep4", false, 0.05, 0.6}, {"Jump", false, 0.1, 1.0},        {"Land", false, 0.1, 1.0},
    {"SlideLoop", true, 1.5, 3.0},   {"SlideStart", false, 0.1, 1.0},  {"WindLoop", true, 3.0, 6.0},
    {"SwordSwing", false, 0.1, 1.0}, {"SwordHit", false, 0.1, 1.5},    {"GunShot", false, 0.1, 1.5},
    {"Hurt", false, 0.1, 1.0},       {"ButtonClick", false, 0.02, 0.3}, {"Pop", false, 0.03, 0.5},
    {"SpikeOut", false, 0.1, 1.0},   {"PlankBreak", false, 0.1, 1.5},
};

TEST(AudioAssets, EffectsAreCleanMonoClips) {
  for (const auto& c : kEffects) {
    SCOPED_TRACE(c.name);
    fs::path path = kResources / "Sounds" / (std::string(c.name) + ".wav");
    ASSERT_TRUE(fs::exists(path)) << path;
    Pcm pcm = ReadWav(path);
    EXPECT_EQ(pcm.format, 1);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_GE(pcm.Seconds(), c.minSecs);
    EXPECT_LE(pcm.Seconds(), c.maxSecs);
    ASSERT_GT(pcm.samples.size(), 100u);
    const auto& s = pcm.samples;
    EXPECT_GT(Peak(s), 0.1f) << "too quiet to hear";
    EXPECT_GT(Rms(s), 0.02f) << "nearly silent";
    EXPECT_LT(Peak(s), 0.99f) << "touches full scale";
    EXPECT_EQ(ClippedSamples(s), 0u);
    if (c.loop) {
      Seam seam = MeasureSeam(s);
      EXPECT_LT(seam.jump, 3.0f * seam.typicalStep) << "loop point clicks";
      // The loop must not fade to silence at its ends (that would pulse).
      float edge = Rms(std::vector<float>(s.begin(), s.begin() + 2000));
      EXPECT_GT(edge, 0.3f * Rms(s)) << "loop dips at its start";
    } else {
      // One-shots start and end at silence so they never click.
      EXPECT_LT(std::fabs(s.front()), 0.002f);
      EXPECT_LT(std::fabs(s.back()), 0.002f);
    }
  }
}

TEST(AudioAssets, SoundsFolderStaysSmall) {
  EXPECT_LT(FolderBytes(kResources / "Sounds"), 2u * 1024 * 1024);
}

class MusicAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : {"ambient", "intense", "battle"}) {
      fs::path path = kResources / "Music" / (std::string(name) + ".ogg");
      if (fs::exists(path)) Tracks()[name] = ReadOgg(path);
    }
  }
  static void TearDownTestSuite() { Tracks().clear(); }
  static const Pcm& Track(const std::string& name) { return Tracks()[name]; }

 private:
  static std::map<std::string, Pcm>& Tracks() {
    static std::map<std::string, Pcm> tracks;
    return tracks;
  }
};

TEST_F(MusicAssets, TracksAreStereoAndLoopWithoutAClick) {
  for (const char* name : {"ambient", "intense", "battle"}) {
    SCOPED_TRACE(name);
    const Pcm& pcm = Track(name);
    ASSERT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_GE(pcm.Seconds(), 60.0);
    EXPECT_LE(pcm.Seconds(), 180.0);
    EXPECT_LT(Peak(pcm.samples), 0.999f);
    EXPECT_LT(ClippedSamples(pcm.samples), 10u);
    for (int c = 0; c < 2; ++c) {
      std::vector<float> ch = pcm.Channel(c);
      Seam seam = MeasureSeam(ch);
      EXPECT_LT(seam.jump, 3.0f * seam.typicalStep) << "channel " << c << " clicks at the loop point";
      EXPECT_LT(seam.jump, 0.05f * Peak(ch)) << "channel " << c;
      // The music is still sounding at the seam rather than faded out and in.
      std::vector<float> head(ch.begin(), ch.begin() + 44100), tail(ch.end() - 44100, ch.end());
      EXPECT_GT(Rms(head), 0.1f * Rms(ch));
      EXPECT_GT(Rms(tail), 0.1f * Rms(ch));
    }
  }
}

TEST_F(MusicAssets, IntensityRisesFromAmbientToBattle) {
  float ambient = Rms(Track("ambient").samples);
  float intense = Rms(Track("intense").samples);
  float battle = Rms(Track("battle").samples);
  EXPECT_GT(ambient, 0.01f) << "ambient is nearly silent";
  // At least 2 dB between neighbours, so the step is audible.
  EXPECT_GT(intense, ambient * 1.26f);
  EXPECT_GT(battle, intense * 1.26f);
}

TEST(AudioAssets, MusicFolderStaysSmall) {
  EXPECT_LT(FolderBytes(kResources / "Music"), 6u * 1024 * 1024);
}

}  // namespace
