#pragma once
// Helpers for audio tests: tone files, recording what the device played through
// OpenAL's wave-file back end, and measuring the recording.
#include <functional>
#include <string>
#include <vector>

namespace audiotest {

// Folder of this test run (temporary), created on first use.
const std::string& TempDir();
// The file OpenAL's wave back end writes (set for the whole test binary before any device opens).
const std::string& CapturePath();

// Writes a sine tone as a PCM WAV.
void WriteTone(const std::string& path, double hz, double seconds, int rate = 44100, int channels = 1, int bits = 16,
               double amplitude = 0.5);
void WriteBytes(const std::string& path, const std::string& bytes);
// Encodes a WAV to OGG with oggenc (started directly, no shell); false when it is not installed.
bool EncodeOgg(const std::string& wavPath, const std::string& oggPath);

struct Recording {
  int rate = 0;
  std::vector<float> left, right;
  // Index of the first sample louder than `threshold` (or -1).
  long Onset(float threshold = 0.01f) const;
  double Rms(double fromSec, double toSec, bool rightChannel = false) const;
  // Frequency from upward zero crossings (interpolated) over a span.
  double Frequency(double fromSec, double toSec) const;
  double SpanFrequency(double fromSec, double toSec) const;
};

// Opens the device, calls `start`, runs World frames in real time for `seconds` (calling `each`
// every frame with the seconds since start), closes the device and reads what was written.
Recording Record(double seconds, const std::function<void()>& start,
                 const std::function<void(double)>& each = nullptr);

double Db(double ratio);

}  // namespace audiotest
