/*
 * Points OpenAL's wave back end at a temporary file before main runs, then gives tests what they
 * need around it: tone files to play, a recorder and measures of the result. Record opens the
 * device, drives World frames by the wall clock, closes the device and parses the capture into one
 * float vector per channel. The Recording methods then work on those vectors alone. The temporary
 * folder is shared by the configuration, the capture and the tests' own files, and is removed when
 * the process ends.
 */
#include "audio_test_util.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

extern char** environ;

namespace audiotest {
namespace fs = std::filesystem;

const std::string& TempDir() {
  // Built on first call, so it is ready even when a static constructor asks for it before main.
  // mkdtemp overwrites the X characters in place and creates the folder.
  static std::string dir = [] {
    std::string pattern = (fs::temp_directory_path() / "swiftblade-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return dir;
}

const std::string& CapturePath() {
  static std::string path = TempDir() + "/capture.wav";
  return path;
}

namespace {
// OpenAL reads its configuration once per process, at the first device call, so the wave
// back end is chosen here, before main, for every test in this binary (ctest's
// ALSOFT_DRIVERS=null included): devices then play into a file instead of a sound card.
struct WaveBackEnd {
  WaveBackEnd() {
    std::string conf = TempDir() + "/alsoft.conf";
    std::ofstream out(conf);
    out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
        << "[wave]\nfile=" << CapturePath() << "\n";
    // Closed before the variables are set, so the whole configuration is on disk by the time
    // OpenAL opens it.
    out.close();
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  // The folder's name is still valid here: that static was finished inside this object's
  // constructor, so it is destroyed after this object. The error code keeps a failed removal from
  // throwing out of a destructor.
  ~WaveBackEnd() {
    std::error_code ec;
    fs::remove_all(TempDir(), ec);
  }
} waveBackEnd;

void Put16(std::string& s, int v) { s += static_cast<char>(v & 0xff); s += static_cast<char>((v >> 8) & 0xff); }
void Put32(std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff); }
uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
// Gives 0 to 65535; sample readers must cast to int16_t to get the sign back.
int Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
}  // namespace

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The same value goes to each channel. 8-bit WAV samples are unsigned around 128 and 16-bit ones
// are signed, so amplitude 0.5 peaks near 192 or 16384. A fractional frame count is cut: 0.25 s at
// 22050 Hz gives 5512 frames.
void WriteTone(const std::string& path, double hz, double seconds, int rate, int channels, int bits, double amplitude) {
  const int frames = static_cast<int>(seconds * rate);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) data += static_cast<char>(static_cast<uint8_t>(std::lround(128 + 127 * v)));
      else Put16(data, static_cast<int>(std::lround(32767 * v)));
    }
  }
  std::string f = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36, plus the samples.
  Put32(f, static_cast<uint32_t>(36 + data.size()));
  f += "WAVEfmt ";
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, channels);
  Put32(f, static_cast<uint32_t>(rate));
  Put32(f, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(f, channels * bits / 8);
  Put16(f, bits);
  f += "data";
  Put32(f, static_cast<uint32_t>(data.size()));
  WriteBytes(path, f + data);
}

bool EncodeOgg(const std::string& wavPath, const std::string& oggPath) {
  std::vector<std::string> args = {"oggenc", "-Q", "-q", "5", "-o", oggPath, wavPath};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The spawn call finds the end of the arguments by this null. The pointers lead into args, which
  // must stay alive and unchanged until then.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "oggenc", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(oggPath);
}

long Recording::Onset(float threshold) const {
  for (size_t i = 0; i < left.size(); ++i)
    if (std::abs(left[i]) > threshold || std::abs(right[i]) > threshold) return static_cast<long>(i);
  return -1;
}

// Times are clamped to the recording, and a span with no samples gives 0.0, the same as silence.
double Recording::Rms(double fromSec, double toSec, bool rightChannel) const {
  const auto& s = rightChannel ? right : left;
  size_t a = static_cast<size_t>(std::max(0.0, fromSec) * rate), b = std::min(s.size(), static_cast<size_t>(toSec * rate));
  if (b <= a) return 0.0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

double Recording::Frequency(double fromSec, double toSec) const {
  // The median of 20 ms spans: a scheduling hiccup of the recorder spoils one span, not the figure.
  std::vector<double> spans;
  // The 1e-9 absorbs rounding as t grows, so 0.1 to 0.2 s yields five full spans and the third
  // smallest is returned.
  for (double t = fromSec; t + 0.02 <= toSec + 1e-9; t += 0.02) spans.push_back(SpanFrequency(t, t + 0.02));
  if (spans.empty()) return SpanFrequency(fromSec, toSec);
  std::sort(spans.begin(), spans.end());
  return spans[spans.size() / 2];
}

double Recording::SpanFrequency(double fromSec, double toSec) const {
  size_t a = static_cast<size_t>(std::max(0.0, fromSec) * rate), b = std::min(left.size(), static_cast<size_t>(toSec * rate));
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (left[i - 1] < 0 && left[i] >= 0) {
      // Places the crossing between two samples: from -0.1 to 0.3 it lies a quarter of a sample
      // after the first.
      double t = (i - 1) + (-left[i - 1]) / (left[i] - left[i - 1]);
      if (first < 0) first = t;
      else ++crossings;
      last = t;
    }
  }
  // The first crossing only starts the measure, so two whole periods are needed. A 20 ms span
  // therefore gives 0 for tones below 100 Hz.
  if (crossings < 2) return 0.0;
  return crossings * rate / (last - first);
}

Recording Record(double seconds, const std::function<void()>& start, const std::function<void(double)>& each) {
  auto& sys = engine::AudioSystem::Get();
  sys.ResetDeviceFailure();
  EXPECT_TRUE(sys.EnsureDevice()) << "the wave back end did not open";
  start();
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  auto last = t0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto now = Clock::now();
    double elapsed = std::chrono::duration<double>(now - t0).count();
    // Called before the frame, so what it changes is seen by that same frame.
    if (each) each(elapsed);
    engine::World::Get().Frame(static_cast<float>(std::chrono::duration<double>(now - last).count()));
    last = now;
    if (elapsed >= seconds) break;
  }
  // The file is read only after the device is closed, when the back end has finished writing it.
  sys.CloseDevice();

  Recording r;
  std::ifstream in(CapturePath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Skips RIFF, its size and WAVE; chunks follow, each with an 8-byte header.
  size_t pos = 12;
  int channels = 0, bits = 0, format = 0;
  while (pos + 8 <= bytes.size()) {
    uint32_t size = Get32(b + pos + 4);
    if (std::memcmp(b + pos, "fmt ", 4) == 0) {
      format = Get16(b + pos + 8);
      channels = Get16(b + pos + 10);
      r.rate = static_cast<int>(Get32(b + pos + 12));
      bits = Get16(b + pos + 22);
      // 0xFFFE marks the extensible layout, whose real format code opens the subformat field, 24
      // bytes into the chunk's content.
      if (format == 0xFFFE) format = Get16(b + pos + 32);
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      // The declared size is capped at the bytes really present.
      size_t n = std::min<size_t>(size, bytes.size() - pos - 8);
      const unsigned char* d = b + pos + 8;
      size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
      for (size_t f = 0; frameBytes && f + frameBytes <= n; f += frameBytes) {
        float v[2] = {0, 0};
        for (int c = 0; c < std::min(channels, 2); ++c) {
          const unsigned char* p = d + f + c * bits / 8;
          if (format == 3 && bits == 32) std::memcpy(&v[c], p, 4);
          else if (bits == 16) v[c] = static_cast<int16_t>(Get16(p)) / 32768.0f;
        }
        r.left.push_back(v[0]);
        r.right.push_back(channels > 1 ? v[1] : v[0]);
      }
      break;
    }
    // RIFF chunks are padded to an even length: a 5-byte chunk moves the position by 8 + 5 + 1.
    pos += 8 + size + (size & 1);
  }
  EXPECT_GT(r.left.size(), 1000u) << "nothing was recorded in " << CapturePath();
  return r;
}

// The floor keeps a zero ratio out of the logarithm and gives -240 dB; a ratio of 2 gives about 6
// dB.
double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace audiotest
