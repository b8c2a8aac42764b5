/*
 * Filters interleaved samples in place with coefficients from SetParameters and a two-value
 * history per channel. The history survives between Process calls, so consecutive blocks join
 * smoothly; Reset is for unrelated audio. The 16-bit form converts through the float form.
 */
#include "platform/audio/biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace engine {

void LowPassBiquad::SetParameters(float cutoffHz, float q, int sampleRate) {
  const double fs = std::max(1000, sampleRate);
  // Staying under half the sample rate keeps w0 below pi; at 44100 Hz the highest cutoff is 19845
  // Hz.
  const double f = std::clamp(static_cast<double>(cutoffHz), 10.0, 0.45 * fs);
  const double Q = std::clamp(static_cast<double>(q), 0.1, 10.0);
  const double w0 = 2.0 * M_PI * f / fs;
  const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * Q);
  const double a0 = 1.0 + alpha;
  // Everything is divided by a0, so the filter needs no division per sample and passes 0 Hz with a
  // gain of exactly 1.
  b0_ = (1.0 - cw) / 2.0 / a0;
  b1_ = (1.0 - cw) / a0;
  b2_ = b0_;
  a1_ = -2.0 * cw / a0;
  a2_ = (1.0 - alpha) / a0;
}

void LowPassBiquad::Process(float* x, int frames, int channels) {
  for (int c = 0; c < channels && c < 2; ++c) {
    double z1 = z1_[c], z2 = z2_[c];
    for (int i = 0; i < frames; ++i) {
      double in = x[i * channels + c];
      double out = b0_ * in + z1;  // transposed direct form II
      z1 = b1_ * in - a1_ * out + z2;
      z2 = b2_ * in - a2_ * out;
      x[i * channels + c] = static_cast<float>(out);
    }
    // Denormals would slow the filter to a crawl in silence.
    z1_[c] = std::abs(z1) < 1e-20 ? 0.0 : z1;
    z2_[c] = std::abs(z2) < 1e-20 ? 0.0 : z2;
  }
}

void LowPassBiquad::Process(int16_t* x, int frames, int channels) {
  constexpr int kBlock = 512;
  float tmp[kBlock * 2];
  for (int done = 0; done < frames;) {
    int n = std::min(kBlock, frames - done);
    int16_t* p = x + static_cast<long>(done) * channels;
    for (int i = 0; i < n * channels; ++i) tmp[i] = p[i];
    Process(tmp, n, channels);
    // Resonance can push peaks past the 16-bit range; clamping turns 40000 into 32767 instead of
    // letting it wrap negative.
    for (int i = 0; i < n * channels; ++i) p[i] = static_cast<int16_t>(std::clamp(std::lround(tmp[i]), -32768L, 32767L));
    done += n;
  }
}

double LowPassBiquad::MagnitudeAt(double hz, int sampleRate) const {
  const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * hz / sampleRate);  // z^-1
  auto num = b0_ + b1_ * z + b2_ * z * z;
  auto den = 1.0 + a1_ * z + a2_ * z * z;
  return std::abs(num / den);
}

}  // namespace engine
