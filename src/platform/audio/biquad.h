#pragma once
// A second-order low-pass filter (the audio cookbook form) run over interleaved
// samples, one state per channel. Coefficients can change between blocks.
#include <array>
#include <cstdint>

namespace engine {

class LowPassBiquad {
 public:
  // Cutoff in hertz (held below the Nyquist frequency) and resonance Q.
  void SetParameters(float cutoffHz, float q, int sampleRate);
  void Reset() { z1_.fill(0.0); z2_.fill(0.0); }
  void Process(float* interleaved, int frames, int channels);
  void Process(int16_t* interleaved, int frames, int channels);
  // Gain of the filter at a frequency (for checks).
  double MagnitudeAt(double hz, int sampleRate) const;

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  std::array<double, 2> z1_{}, z2_{};
};

}  // namespace engine
