// audiogen: makes every sound effect and music track of Swiftblade from
// nothing but arithmetic. No samples are read and nothing is downloaded; all
// randomness comes from fixed seeds, so running it again writes the same
// files.
//
//   audiogen <resources-dir> [--sounds] [--music]
//
// writes <resources-dir>/Sounds/*.wav (mono, 16-bit, 44.1 kHz) and
// <resources-dir>/Music/*.ogg (stereo, 44.1 kHz, Vorbis). With neither flag
// both sets are made.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Note lengths, filter coefficients, the reverb's delay lengths and both file headers rest on this
// one rate. The reverb lengths are plain sample counts, so they would not follow a change here.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Samples = std::vector<float>;

// ---------------------------------------------------------------------------
// Randomness: a small PCG generator, so results do not depend on the standard
// library's distributions.

class Rng {
 public:
  // The multiply and add spread neighbouring seeds such as 101 and 102 over the whole 64-bit
  // state, so their sequences do not start alike. One result is then thrown away.
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) { Next(); }

  // The state moves on by a multiply and add that is meant to wrap at 64 bits. The result is made
  // from the state before that step: its high bits are folded down and then rotated by an amount
  // taken from the top five bits, 0 to 31.
  uint32_t Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask matters when rot is 0: a left shift by 32 would be undefined, but masked it becomes
    // a shift by 0, and the value comes out unrotated.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // The top 24 bits are used because a float holds that many exactly. The largest result is
  // 16777215 / 16777216, so 1.0 is not reached.
  float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }
  // n must be at least 1, since it is the divisor. The result runs from 0 to n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------------------
// Building blocks.

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
// Note 69 is 440 Hz and every 12 notes double it, so note 57 gives 220 Hz. Fractions of a note
// work too.
float MidiToHz(float m) { return 440.0f * std::pow(2.0f, (m - 69.0f) / 12.0f); }
// Rounds to the nearest sample, so a product that lands a hair below a whole number does not lose
// one: 0.09 s gives 3969.
size_t Secs(double s) { return static_cast<size_t>(s * kRate + 0.5); }

// Topology-preserving state-variable filter (low, band and high pass at once).
class Svf {
 public:
  struct Out {
    float lp, bp, hp;
  };
  // Only the coefficients change and the filter's memory stays, so the cutoff can be swept in the
  // middle of a sound without a click. It has to be called before the first Process, as the
  // starting coefficients let nothing through to the low and band outputs. q must not be 0.
  void Set(float cutoff, float q) {
    // The tangent below runs to infinity at half the sample rate. The limit of 0.45 keeps the
    // cutoff at or below 19845 Hz.
    cutoff = Clamp(cutoff, 10.0f, 0.45f * kRate);
    float g = static_cast<float>(std::tan(kPi * cutoff / kRate));
    k_ = 1.0f / q;
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // ic1_ and ic2_ are the states of two integrators. v1 is the band output, v2 the low output, and
  // the high output is what remains of the input after both. At its centre the band output has a
  // gain of q, so raising q makes a sound louder there as well as narrower.
  Out Process(float v0) {
    float v3 = v0 - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, v1, v0 - k_ * v1 - v2};
  }

 private:
  float ic1_ = 0, ic2_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
};

class OnePole {
 public:
  explicit OnePole(float cutoff = 1000.0f) { Set(cutoff); }
  // The share of the distance to the input that is covered per sample. For 1000 Hz it is 1 -
  // exp(-0.1425), about 0.133.
  void Set(float cutoff) { a_ = 1.0f - static_cast<float>(std::exp(-kTwoPi * cutoff / kRate)); }
  float Lp(float x) { return y_ += a_ * (x - y_); }
  // Runs Lp and so moves the same memory. Call one of the two per sample and not both, or the
  // filter advances twice.
  float Hp(float x) { return x - Lp(x); }

 private:
  float a_ = 0, y_ = 0;
};

// Correction for a jump at the wrap of the phase t, with dt the phase step per sample. It is
// non-zero only within one step on either side: it rises to +1 just before the wrap and starts
// from -1 right after it. Subtracted from a saw, it turns the jump from 1 to -1 into a short pass
// through 0.
float PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

// Band-limited oscillator; `inc` is frequency / sample rate.
class Osc {
 public:
  explicit Osc(double phase = 0.0) : phase_(phase) {}
  float Saw(double inc) {
    float v = static_cast<float>(2.0 * phase_ - 1.0) - PolyBlep(phase_, inc);
    Advance(inc);
    return v;
  }
  // A square jumps twice per period. The rise at phase 0 is corrected directly. The fall at 0.5 is
  // found by shifting the phase by half a period and has the opposite sign.
  float Square(double inc) {
    float v = phase_ < 0.5 ? 1.0f : -1.0f;
    v += PolyBlep(phase_, inc);
    v -= PolyBlep(std::fmod(phase_ + 0.5, 1.0), inc);
    Advance(inc);
    return v;
  }
  float Sine(double inc) {
    auto v = static_cast<float>(std::sin(kTwoPi * phase_));
    Advance(inc);
    return v;
  }
  // Needs no correction, as the wave has corners but no jumps. It starts at -1 and reaches 1 at
  // phase 0.5.
  float Triangle(double inc) {
    auto v = static_cast<float>(phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_);
    Advance(inc);
    return v;
  }

 private:
  // Taking off the floor keeps the phase in 0 to 1, which PolyBlep relies on, even for a step
  // above 1. It is a double so that slow steps stay accurate over long notes.
  void Advance(double inc) {
    phase_ += inc;
    phase_ -= std::floor(phase_);
  }
  double phase_;
};

// Attack-decay-sustain-release; `len` is how long the key is held.
struct Adsr {
  // a, d and r are in seconds and s is a level. The instruments fill this struct by position, so
  // the order of the fields must stay.
  float a = 0.005f, d = 0.1f, s = 0.8f, r = 0.1f;
  // The level while the key is held. With an attack or decay of 0 its branch is not entered, so
  // nothing is divided by 0.
  float Gate(float t) const {
    if (t < a) return t / a;
    if (t < a + d) return 1.0f - (1.0f - s) * ((t - a) / d);
    return s;
  }
  // The release starts from the level reached at len and not from the sustain level, so a note let
  // go during its attack does not jump. With an attack of 1 s and a hold of 0.5 s it starts at
  // 0.5, and halfway through the release it is at 0.5 x 0.25 = 0.125. The instruments make their
  // buffers hold + release long, so they end at silence.
  float At(float t, float len) const {
    if (t < len) return Gate(t);
    float x = (t - len) / r;
    if (x >= 1.0f) return 0.0f;
    return Gate(len) * (1.0f - x) * (1.0f - x);
  }
};

float SoftClip(float x, float knee) {
  float ax = std::fabs(x);
  if (ax <= knee) return x;
  float over = (ax - knee) / (1.0f - knee);
  float y = knee + (1.0f - knee) * std::tanh(over);
  return x < 0 ? -y : y;
}

float Peak(const Samples& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Summed in double, because a track has millions of samples and a float sum would lose the small
// ones.
float Rms(const Samples& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

void Scale(Samples& s, float g) {
  for (float& v : s) v *= g;
}

// Raised-cosine fades at both edges so a one-shot starts and ends at zero.
void FadeEdges(Samples& s, float inSecs, float outSecs) {
  // A fade longer than the sound is cut to its length. In a very short buffer the two fades
  // overlap and both apply. A fade of 0 seconds skips its loop, which the plucks and drums use to
  // keep their own attack.
  size_t in = std::min(s.size(), Secs(inSecs));
  size_t out = std::min(s.size(), Secs(outSecs));
  for (size_t i = 0; i < in; ++i)
    s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in)));
  for (size_t i = 0; i < out; ++i) {
    size_t j = s.size() - 1 - i;
    s[j] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(out)));
  }
}

void RemoveDc(Samples& s) {
  // 18 Hz lies below hearing, so only the constant offset and the slowest drift go.
  OnePole hp(18.0f);
  for (float& v : s) v = hp.Hp(v);
}

// Finishes a one-shot effect: no DC, peak at `peak`, faded edges.
Samples FinishOneShot(Samples s, float peak, float fadeIn = 0.002f, float fadeOut = 0.02f) {
  RemoveDc(s);
  // The order matters: an offset would falsify the peak, so it is removed first, and the fades
  // come last because they can only lower the level. The small floor keeps a silent buffer from
  // being divided by 0.
  Scale(s, peak / std::max(Peak(s), 1e-6f));
  FadeEdges(s, fadeIn, fadeOut);
  return s;
}

// Turns `raw` (at least loopLen + xfade long) into a seamless loop of loopLen
// samples: the material after the loop point is cross-faded into the start, so
// the last sample flows into the first one.
Samples MakeLoop(Samples raw, size_t loopLen, size_t xfade, float peak) {
  // Filtered before the cut, so the loop and the extra material behind it have gone through the
  // same filter run and still fit together.
  RemoveDc(raw);
  Samples out(raw.begin(), raw.begin() + static_cast<long>(loopLen));
  for (size_t i = 0; i < xfade; ++i) {
    // For a 2 s loop with 0.4 s of overlap, out[0] is raw[88200], the very sample that followed
    // raw[88199] at the loop's end. By sample 17640 the start has faded over to its own material.
    // Sine and cosine keep the summed power even, which suits noise: halfway both are at 0.707.
    // xfade must not exceed loopLen.
    double th = 0.5 * kPi * static_cast<double>(i) / static_cast<double>(xfade);
    out[i] = static_cast<float>(raw[i] * std::sin(th) + raw[loopLen + i] * std::cos(th));
  }
  Scale(out, peak / std::max(Peak(out), 1e-6f));
  return out;
}

// ---------------------------------------------------------------------------
// Files.

bool WriteWav(const std::filesystem::path& path, const Samples& s) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  // Writes the bytes one by one from the lowest up, as WAV wants them, whatever the byte order of
  // the machine.
  auto put32 = [f](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto put16 = [f](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  auto dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts what follows this field: 4 bytes of form name, 24 of the format chunk, 8
  // of the data chunk's head, then the samples.
  put32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  // The length of the format fields that follow, up to the bits per sample. The two 2s below are
  // bytes per frame, and the byte rate is the sample rate times that.
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(dataBytes);
  for (float v : s) {
    // Clamped first, because a value beyond full scale would wrap around to the other sign in 16
    // bits. 1.0 becomes 32767 and -1.0 becomes -32767.
    long q = std::lround(Clamp(v, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  // Closing writes out what is still buffered, so its result belongs to the success of the whole.
  return std::fclose(f) == 0;
}

// Both channels must have the same length, as the loop counts by the left one. The serial number
// marks the stream inside the Ogg file.
bool WriteOgg(const std::filesystem::path& path, const Samples& left, const Samples& right, float quality,
              int serial, const char* title) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Quality-based encoding: the bit rate follows the material and only the quality is fixed.
  if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title);
  vorbis_comment_add_tag(&vc, "ARTIST", "Swiftblade");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_page og;
  ogg_packet op;
  auto writePage = [&]() {
    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f);
    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f);
  };
  {
    // A decoder needs these three packets before any audio. They are flushed, not just paged out,
    // so the last header page is closed even if it is not full and the audio begins on a page of
    // its own.
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og) != 0) writePage();
  }
  bool eos = false;
  // Moves whatever is ready through the chain: blocks of samples become packets, and packets fill
  // pages. Page-out hands over a page only when it is full, so a rest may stay behind for the next
  // call.
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  };
  const size_t chunk = 4096;
  // Fed in pieces so the encoder's buffer stays small. The last piece is shorter, and n carries
  // its true length.
  for (size_t pos = 0; pos < left.size(); pos += chunk) {
    size_t n = std::min(chunk, left.size() - pos);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      buf[0][i] = left[pos + i];
      buf[1][i] = right[pos + i];
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing 0 samples tells the encoder that the stream ends. The drain after it brings out the
  // last blocks with the end mark, and the flush then writes the page that is still partly filled.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (!eos && ogg_stream_flush(&os, &og) != 0) writePage();
  // Torn down in the reverse order of the setup, since the block refers to the analysis state and
  // that one to the info.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

// ---------------------------------------------------------------------------
// Sound effects. Each returns a finished mono buffer.

Samples Footstep(int variant) {
  // Each variant has its own seed, so the steps differ in pitch, grit and timing but come out the
  // same on each run.
  Rng rng(100 + static_cast<uint64_t>(variant));
  const size_t n = Secs(0.26);
  Samples out(n, 0.0f);
  float thumpHz = rng.Range(70.0f, 105.0f);
  float scuffHz = rng.Range(600.0f, 1100.0f);
  float grit = rng.Range(0.25f, 0.5f);
  float scuffDelay = rng.Range(0.004f, 0.018f);
  Osc body;
  Svf scuff, grain;
  scuff.Set(scuffHz, 0.9f);
  grain.Set(rng.Range(2800.0f, 4200.0f), 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The thump starts at 1.8 times its pitch and drops within some 12 ms: a 90 Hz thump begins at
    // 162 Hz. The same falling sine gives the other effects and the drums their punch.
    float f = thumpHz * (1.0f + 0.8f * std::exp(-t / 0.012f));
    float thump = body.Sine(f / kRate) * std::exp(-t / 0.045f);
    // The scuff comes 4 to 18 ms after the thump. Until then ts is held at 0 and the envelope is
    // silent, but the noise already runs through the filters, so they have settled when it opens.
    float ts = std::max(0.0f, t - scuffDelay);
    float noise = rng.Bipolar();
    float env = t < scuffDelay ? 0.0f : (1.0f - std::exp(-ts / 0.002f)) * std::exp(-ts / 0.035f);
    float sc = scuff.Process(noise).bp * env;
    float gr = grain.Process(rng.Bipolar()).bp * env * std::exp(-ts / 0.015f) * grit;
    out[i] = 0.9f * thump + 1.4f * sc + gr;
  }
  return FinishOneShot(out, 0.55f, 0.001f, 0.04f);
}

Samples Jump() {
  Rng rng(201);
  const size_t n = Secs(0.32);
  Samples out(n);
  Svf air;
  Osc push;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = t / 0.32f;
    // The cutoff climbs from 450 to 2650 Hz, slowly at first because x is squared.
    air.Set(450.0f + 2200.0f * x * x, 1.4f);
    // The factor 1.15 makes the half sine return to 0 at x = 0.87, so the whoosh is over shortly
    // before the buffer ends.
    float whoosh = air.Process(rng.Bipolar()).bp * std::sin(static_cast<float>(kPi) * std::min(1.0f, x * 1.15f));
    float thump = push.Sine((110.0f + 60.0f * std::exp(-t / 0.02f)) / kRate) * std::exp(-t / 0.03f);
    out[i] = 0.9f * whoosh + 0.7f * thump;
  }
  return FinishOneShot(out, 0.6f, 0.002f, 0.04f);
}

Samples Land() {
  Rng rng(202);
  const size_t n = Secs(0.5);
  Samples out(n);
  Osc body;
  Svf dust, debris;
  dust.Set(520.0f, 0.8f);
  debris.Set(2600.0f, 1.2f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float f = 48.0f + 70.0f * std::exp(-t / 0.025f);
    float thump = body.Sine(f / kRate) * std::exp(-t / 0.11f);
    float d = dust.Process(rng.Bipolar()).lp * std::exp(-t / 0.07f);
    // On average one sample in 50, about 880 a second, becomes a single impulse. Each one rings
    // briefly in the debris filter, which makes the crackle.
    float crackleGate = rng.Uniform() < 0.02f ? rng.Range(0.5f, 1.0f) : 0.0f;
    float c = debris.Process(crackleGate).bp * std::exp(-t / 0.09f);
    // Only the thump is driven into saturation. Inside the same tanh it would press the dust and
    // debris down with it.
    out[i] = std::tanh(1.6f * thump) + 1.3f * d + 0.6f * c;
  }
  return FinishOneShot(out, 0.85f, 0.001f, 0.08f);
}

Samples SlideLoop() {
  Rng rng(203);
  const size_t loopLen = Secs(2.0);
  const size_t xfade = Secs(0.4);
  // The extra 0.4 s is the material that MakeLoop fades into the start.
  Samples raw(loopLen + xfade);
  Svf rasp, rumble;
  rasp.Set(1300.0f, 0.9f);
  rumble.Set(180.0f, 0.7f);
  OnePole wobble(2.5f);
  for (size_t i = 0; i < raw.size(); ++i) {
    // Noise filtered this far down keeps only a tiny swing, so it has to be scaled up again.
    float w = wobble.Lp(rng.Bipolar()) * 6.0f;  // slow unevenness of the surface
    float r = rasp.Process(rng.Bipolar()).bp;
    float lo = rumble.Process(rng.Bipolar()).lp;
    raw[i] = (0.8f + 0.25f * w) * r + 1.2f * lo;
  }
  return MakeLoop(std::move(raw), loopLen, xfade, 0.6f);
}

Samples SlideStart() {
  Rng rng(204);
  const size_t n = Secs(0.55);
  Samples out(n);
  Svf swish;
  Osc body;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The swish falls from 4300 Hz toward 1100 Hz, with the filter set anew on each sample to keep
    // the sweep smooth.
    swish.Set(3200.0f * std::exp(-t / 0.18f) + 1100.0f, 1.0f);
    float env = (1.0f - std::exp(-t / 0.008f)) * std::exp(-t / 0.2f);
    float s = swish.Process(rng.Bipolar()).bp * env;
    float thump = body.Sine((75.0f + 50.0f * std::exp(-t / 0.03f)) / kRate) * std::exp(-t / 0.06f);
    out[i] = 1.2f * s + 0.6f * thump;
  }
  return FinishOneShot(out, 0.7f, 0.002f, 0.08f);
}

Samples WindLoop() {
  Rng rng(205);
  const size_t loopLen = Secs(4.0);
  const size_t xfade = Secs(1.0);
  Samples raw(loopLen + xfade);
  Svf band, whistle, low;
  low.Set(140.0f, 0.7f);
  OnePole gust(0.35f), sweep(0.2f);
  float brown = 0.0f;
  for (size_t i = 0; i < raw.size(); ++i) {
    // The slow filters leave only thousandths of the noise, hence the large factors here and
    // below. The clamps hold the gust between 0.15 and 1.3 and the band centre between 300 and
    // 1400 Hz, whatever the noise does.
    float g = Clamp(0.6f + gust.Lp(rng.Bipolar()) * 14.0f, 0.15f, 1.3f);
    float c = Clamp(650.0f + sweep.Lp(rng.Bipolar()) * 9000.0f, 300.0f, 1400.0f);
    // The centre moves slowly, so setting the filters every 32 samples, about 0.7 ms, is enough
    // and saves the tangent. It also happens at i = 0, so they are set before their first use.
    if (i % 32 == 0) {
      band.Set(c, 1.6f);
      whistle.Set(c * 2.2f, 9.0f);
    }
    float nz = rng.Bipolar();
    // A running sum of the noise, which favours low frequencies. The factor 0.995 lets it leak, so
    // it cannot wander off.
    brown = 0.995f * brown + 0.05f * nz;
    float b = band.Process(nz).bp;
    float w = whistle.Process(nz).bp;
    float l = low.Process(brown).lp;
    raw[i] = g * (b + 0.35f * w) + 0.8f * l;
  }
  return MakeLoop(std::move(raw), loopLen, xfade, 0.55f);
}

Samples SwordSwing() {
  Rng rng(206);
  const size_t n = Secs(0.42);
  Samples out(n);
  Svf band1, band2;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = t / 0.42f;
    // The blade passes the ear about a third of the way in.
    float pass = std::exp(-std::pow((x - 0.35f) / 0.16f, 2.0f));
    // At the pass, x = 0.35 or about 0.15 s, the centre peaks at 3100 Hz and then falls again,
    // while the level rises and falls with it. The half sine at the end of the sum brings both
    // ends of the sound to 0.
    float c = 500.0f + 2600.0f * pass;
    band1.Set(c, 2.2f);
    band2.Set(c * 1.9f, 3.0f);
    float nz = rng.Bipolar();
    out[i] = (band1.Process(nz).bp + 0.5f * band2.Process(nz).bp) * (0.15f + pass) * std::sin(static_cast<float>(kPi) * x);
  }
  return FinishOneShot(out, 0.75f, 0.003f, 0.05f);
}

Samples SwordHit() {
  Rng rng(207);
  const size_t n = Secs(0.85);
  Samples out(n, 0.0f);
  // Inharmonic partials of a struck bar, each with its own decay.
  const float base = 610.0f;
  const float ratios[] = {1.0f, 2.32f, 2.76f, 4.07f, 5.40f, 6.87f, 8.93f};
  const float decays[] = {0.45f, 0.3f, 0.33f, 0.18f, 0.14f, 0.09f, 0.06f};
  const float gains[] = {0.8f, 0.5f, 0.6f, 0.35f, 0.3f, 0.2f, 0.15f};
  for (int p = 0; p < 7; ++p) {
    // A random starting phase for each partial, so they do not all peak on the same sample.
    Osc o(rng.Uniform());
    float f = base * ratios[p] * rng.Range(0.995f, 1.005f);
    for (size_t i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / kRate;
      // Each partial wavers by 15 percent at its own rate, 3 Hz for the first up to 9 Hz for the
      // last, so the ring does not sound static.
      float beat = 1.0f + 0.15f * std::sin(static_cast<float>(kTwoPi) * (3.0f + static_cast<float>(p)) * t);
      out[i] += gains[p] * o.Sine(f / kRate) * std::exp(-t / decays[p]) * beat;
    }
  }
  Svf crack;
  crack.Set(3500.0f, 0.8f);
  Osc body;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float c = crack.Process(rng.Bipolar()).hp * std::exp(-t / 0.012f);
    float thump = body.Sine((130.0f + 120.0f * std::exp(-t / 0.01f)) / kRate) * std::exp(-t / 0.05f);
    // The partials' gains add up to 2.9, so they are scaled down before the crack and thump go on
    // top.
    out[i] = 0.55f * out[i] + 1.4f * c + 0.8f * thump;
  }
  return FinishOneShot(out, 0.85f, 0.0005f, 0.1f);
}

Samples GunShot() {
  Rng rng(208);
  const size_t n = Secs(0.75);
  Samples out(n);
  Svf blast, tail;
  tail.Set(900.0f, 0.7f);
  Osc body;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The low pass falls from 10200 to 1200 Hz within a few hundredths of a second, so the shot
    // begins bright and turns dull.
    blast.Set(1200.0f + 9000.0f * std::exp(-t / 0.01f), 0.8f);
    float nz = rng.Bipolar();
    float crack = blast.Process(nz).lp * (1.0f - std::exp(-t / 0.0004f)) * std::exp(-t / 0.022f);
    float boom = body.Sine((48.0f + 160.0f * std::exp(-t / 0.012f)) / kRate) * std::exp(-t / 0.09f);
    // The room part swells over 20 ms and decays slowly, so it is heard behind the crack. It is
    // added outside the tanh, which would otherwise swallow it under the loud start.
    float room = tail.Process(nz).lp * std::exp(-t / 0.16f) * (1.0f - std::exp(-t / 0.02f));
    out[i] = std::tanh(2.5f * (1.3f * crack + 1.1f * boom)) + 0.9f * room;
  }
  return FinishOneShot(out, 0.92f, 0.0003f, 0.12f);
}

Samples Hurt() {
  Rng rng(209);
  const size_t n = Secs(0.38);
  Samples out(n);
  Osc voice;
  Svf f1, f2, f3;
  // Three narrow resonances on the same buzzing saw shape it into a vowel. The pitch moves the saw
  // alone and leaves the resonances in place.
  f1.Set(650.0f, 5.0f);
  f2.Set(1100.0f, 6.0f);
  f3.Set(2500.0f, 8.0f);
  Osc body;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // A short, falling "uh" over a dull hit.
    float pitch = 190.0f - 70.0f * (t / 0.38f) + 4.0f * rng.Bipolar();
    float glottal = voice.Saw(pitch / kRate) + 0.2f * rng.Bipolar();
    float vox = f1.Process(glottal).bp + 0.7f * f2.Process(glottal).bp + 0.25f * f3.Process(glottal).bp;
    float venv = (1.0f - std::exp(-t / 0.015f)) * std::exp(-t / 0.12f);
    float hit = body.Sine((70.0f + 90.0f * std::exp(-t / 0.015f)) / kRate) * std::exp(-t / 0.05f);
    out[i] = vox * venv + 0.9f * hit;
  }
  return FinishOneShot(out, 0.8f, 0.001f, 0.06f);
}

Samples ButtonClick() {
  Rng rng(210);
  const size_t n = Secs(0.09);
  Samples out(n);
  Osc tone;
  Svf hp;
  hp.Set(4000.0f, 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float blip = tone.Sine((1900.0f - 500.0f * (t / 0.09f)) / kRate) * std::exp(-t / 0.012f);
    float tick = hp.Process(rng.Bipolar()).hp * std::exp(-t / 0.002f);
    out[i] = blip + 0.6f * tick;
  }
  // The fade-in is only 13 samples long, so the sharp start of the click survives.
  return FinishOneShot(out, 0.6f, 0.0003f, 0.02f);
}

Samples Pop() {
  const size_t n = Secs(0.16);
  Samples out(n);
  Osc tone, over;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The pitch rises here, from 320 toward 1220 Hz, and is at about 890 Hz after 30 ms. The
    // second tone follows an octave above.
    float f = 320.0f + 900.0f * (1.0f - std::exp(-t / 0.03f));
    float env = (1.0f - std::exp(-t / 0.002f)) * std::exp(-t / 0.04f);
    out[i] = (tone.Sine(f / kRate) + 0.25f * over.Sine(2.0f * f / kRate)) * env;
  }
  return FinishOneShot(out, 0.7f, 0.0005f, 0.03f);
}

// Spikes shooting out of the floor: a fast upward swish, the ring of a few
// inharmonic steel partials and a mechanical clunk as they lock.
Samples SpikeOut() {
  Rng rng(211);
  const size_t n = Secs(0.6);
  Samples out(n, 0.0f);
  Svf swish, clank;
  clank.Set(1400.0f, 1.5f);
  Osc lock;
  const float partials[] = {1730.0f, 2790.0f, 3960.0f, 5420.0f};
  const float decays[] = {0.22f, 0.15f, 0.1f, 0.07f};
  const float gains[] = {0.5f, 0.4f, 0.3f, 0.2f};
  Osc ring[4] = {Osc(rng.Uniform()), Osc(rng.Uniform()), Osc(rng.Uniform()), Osc(rng.Uniform())};
  const float lockAt = 0.035f;  // the spikes reach the top
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // x runs from 0 to 1 until the lock and then stays there. The swish grows with x and decays
    // from 1 afterwards, so its level has no step at that point.
    float x = Clamp(t / lockAt, 0.0f, 1.0f);
    swish.Set(900.0f + 5200.0f * x * x, 1.2f);
    float sw = swish.Process(rng.Bipolar()).bp * (t < lockAt ? x : std::exp(-(t - lockAt) / 0.02f));
    // tl is the time since the lock and stays at 0 before it, which holds the decays below at full
    // level. The switch `on` keeps the metal, clank and thump silent until then.
    float tl = std::max(0.0f, t - lockAt);
    float on = t < lockAt ? 0.0f : 1.0f;
    float metal = 0.0f;
    for (int p = 0; p < 4; ++p) metal += gains[p] * ring[p].Sine(partials[p] / kRate) * std::exp(-tl / decays[p]);
    float cl = clank.Process(rng.Bipolar()).bp * std::exp(-tl / 0.012f);
    float thump = lock.Sine((95.0f + 80.0f * std::exp(-tl / 0.01f)) / kRate) * std::exp(-tl / 0.05f);
    out[i] = 1.1f * sw + on * (0.7f * metal + 1.3f * cl + 0.8f * thump);
  }
  return FinishOneShot(out, 0.8f, 0.001f, 0.06f);
}

// A wooden plank breaking: a sharp crack, a woody knock, splinters crackling
// away and a low thud.
Samples PlankBreak() {
  Rng rng(212);
  const size_t n = Secs(0.9);
  Samples out(n, 0.0f);
  Svf crack, wood, wood2, splinter;
  crack.Set(3800.0f, 0.7f);
  wood.Set(420.0f, 6.0f);
  wood2.Set(760.0f, 5.0f);
  splinter.Set(2400.0f, 1.8f);
  Osc body;
  float splinterEnv = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float nz = rng.Bipolar();
    float c = crack.Process(nz).hp * std::exp(-t / 0.006f);
    float knockIn = nz * std::exp(-t / 0.004f);
    // The knock is only a few milliseconds of noise, of which the narrow filters catch little,
    // hence the factor 6.
    float k = (wood.Process(knockIn).bp + 0.7f * wood2.Process(knockIn).bp) * 6.0f;
    // Splinters: sparse clicks, thinning out.
    if (rng.Uniform() < 0.004f * std::exp(-t / 0.25f)) splinterEnv = rng.Range(0.4f, 1.0f);
    // Each click halves about every 3 ms. New ones come at some 176 a second at first and at a
    // third of that after 0.25 s. A new click sets the level anew and does not add to the old one.
    splinterEnv *= 0.995f;
    float sp = splinter.Process(nz * splinterEnv).bp;
    float thud = body.Sine((70.0f + 60.0f * std::exp(-t / 0.02f)) / kRate) * std::exp(-t / 0.08f);
    out[i] = 1.4f * c + k + 1.2f * sp + 0.7f * thud;
  }
  return FinishOneShot(out, 0.85f, 0.0005f, 0.1f);
}

// ---------------------------------------------------------------------------
// Music: a small note renderer, effect buses and the three arrangements.

struct Bus {
  Samples l, r;
  explicit Bus(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
};

class Reverb {
 public:
  Reverb(float room, float damp) {
    const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int alls[4] = {556, 441, 341, 225};
    for (int c = 0; c < 2; ++c) {
      // The right channel's lines are 23 samples longer than the left's. Both are fed the same
      // mono input, so this difference is what gives the reverb its width.
      for (int i = 0; i < 8; ++i) comb_[c][i].buf.assign(static_cast<size_t>(combs[i] + 23 * c), 0.0f);
      for (int i = 0; i < 4; ++i) all_[c][i].buf.assign(static_cast<size_t>(alls[i] + 23 * c), 0.0f);
    }
    // Even a room of 1 gives 0.98. Feedback must stay below 1 or the echoes would grow and not die
    // away. The ambient track's 0.88 gives about 0.946.
    feedback_ = room * 0.28f + 0.7f;
    damp_ = damp * 0.4f;
  }
  void Process(float inL, float inR, float& outL, float& outR) {
    // Eight combs with high feedback add up to a lot, so the input is kept very low. Render raises
    // the result again by 3.
    float in = (inL + inR) * 0.015f;
    float o[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
      for (auto& cb : comb_[c]) {
        // The old sample is read before its place is overwritten, so each line delays by its full
        // length. What goes back is smoothed first, so high tones fade faster than low ones.
        float y = cb.buf[cb.idx];
        cb.store = y * (1.0f - damp_) + cb.store * damp_;
        cb.buf[cb.idx] = in + cb.store * feedback_;
        if (++cb.idx >= cb.buf.size()) cb.idx = 0;
        o[c] += y;
      }
      // The four run one after another on the sum of the combs and thicken the echoes without
      // colouring them much.
      for (auto& ap : all_[c]) {
        float b = ap.buf[ap.idx];
        float y = -o[c] + b;
        ap.buf[ap.idx] = o[c] + b * 0.5f;
        if (++ap.idx >= ap.buf.size()) ap.idx = 0;
        o[c] = y;
      }
    }
    outL = o[0];
    outR = o[1];
  }

 private:
  struct Line {
    std::vector<float> buf;
    size_t idx = 0;
    float store = 0;
  };
  Line comb_[2][8];
  Line all_[2][4];
  float feedback_, damp_;
};

class Song {
  // These four stand before the buses on purpose. Members are set up in the order they are
  // declared, and the buses take their size from total_.
  size_t stepLen_;
  int bars_;
  size_t loopLen_, total_;

 public:
  Song(float bpm, int bars, float tailSecs)
      : stepLen_(static_cast<size_t>(std::lround(kRate * 60.0 / bpm / 4.0))),
        bars_(bars),
        loopLen_(stepLen_ * 16 * static_cast<size_t>(bars)),
        total_(loopLen_ + Secs(tailSecs)),
        drums(total_),
        music(total_),
        rev(total_),
        del(total_),
        duck(total_, 1.0f) {}

  // The step, a sixteenth note, is rounded to whole samples so that the bars stay equal and the
  // loop is an exact number of steps. At 66 bpm 10022.7 becomes 10023, and 32 bars are 5131776
  // samples, about 116 s. The tail added to total_ gives room for notes and echoes that ring past
  // the last bar.
  size_t StepLen() const { return stepLen_; }
  float StepSecs() const { return static_cast<float>(stepLen_) / kRate; }
  float BarSecs() const { return StepSecs() * 16.0f; }
  int Bars() const { return bars_; }
  // The step may be a fraction. Bars count from 0, so a start in the last bar still leaves the
  // tail for its sound.
  size_t At(int bar, float step) const {
    return static_cast<size_t>(bar) * 16 * stepLen_ + static_cast<size_t>(step * static_cast<float>(stepLen_));
  }

  // Adds a mono sound at `start` to `bus` with equal-power panning and sends.
  void Put(Bus& bus, const Samples& s, size_t start, float gain, float pan, float revSend, float delSend) {
    // Maps pan -1 to 1 onto a quarter circle, so the squares of both gains add up to the same
    // value everywhere. In the centre each side gets 0.707.
    double th = (Clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    auto gl = static_cast<float>(std::cos(th)) * gain;
    auto gr = static_cast<float>(std::sin(th)) * gain;
    // A sound that reaches past the buffer is cut off there, and one that starts past its end adds
    // nothing. The comparison comes before the subtraction because sizes are unsigned and would
    // wrap.
    size_t n = std::min(s.size(), total_ > start ? total_ - start : 0);
    for (size_t i = 0; i < n; ++i) {
      float l = s[i] * gl, r = s[i] * gr;
      bus.l[start + i] += l;
      bus.r[start + i] += r;
      // The sends are taken after gain and pan, so an echo keeps the side and level of its note.
      // Render turns these two buses into reverb and delay.
      rev.l[start + i] += l * revSend;
      rev.r[start + i] += r * revSend;
      del.l[start + i] += l * delSend;
      del.r[start + i] += r * delSend;
    }
  }

  // The kick pushes the other instruments down a little (side-chain pump).
  void Duck(size_t at, float depth, float recoverSecs) {
    // The inner min keeps the unsigned subtraction from wrapping when `at` lies past the end.
    size_t n = std::min(Secs(recoverSecs), total_ - std::min(at, total_));
    size_t attack = Secs(0.004);
    for (size_t i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(n);
      // The dip comes in over 4 ms to avoid a click, then eases out along a smooth curve. For a
      // recovery of 0.18 s the curve is still above 0.99 where the two parts meet.
      float dip = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f - t * t * (3.0f - 2.0f * t);
      // The lower gain wins where dips overlap, so close kicks do not multiply. A depth of 0.35
      // goes no lower than 0.65. Render applies this gain to the music bus only.
      duck[at + i] = std::min(duck[at + i], 1.0f - depth * dip);
    }
  }

  // Mixes the buses, wraps the tail into the start so the track loops, and
  // brings the result to `targetRms`, peaks soft-limited and kept below -1 dBFS.
  void Render(float delaySteps, float delayFeedback, float room, float damp, float targetRms, Samples& outL,
              Samples& outR) {
    // Three steps at 66 bpm are 30069 samples, about 0.68 s. The length must be at least one
    // sample, as the loop reads the line before it checks the index.
    size_t delayLen = static_cast<size_t>(delaySteps * static_cast<float>(stepLen_));
    Samples dl(delayLen, 0.0f), dr(delayLen, 0.0f);
    OnePole dampL(3500.0f), dampR(3500.0f);
    Reverb verb(room, damp);
    outL.assign(total_, 0.0f);
    outR.assign(total_, 0.0f);
    OnePole hpL(25.0f), hpR(25.0f);
    size_t di = 0;
    for (size_t i = 0; i < total_; ++i) {
      // Ping-pong delay: each repeat crosses to the other side.
      float yl = dl[di], yr = dr[di];
      // Each side is fed its own send plus the other side's output. The feedback sets how fast the
      // repeats fade: at 0.45 the second is at 0.45 of the first and the third near 0.2. Each
      // crossing also passes the 3500 Hz filter, so repeats grow duller.
      dl[di] = del.l[i] + dampR.Lp(yr) * delayFeedback;
      dr[di] = del.r[i] + dampL.Lp(yl) * delayFeedback;
      if (++di >= delayLen) di = 0;
      float vl, vr;
      // A part of the delay goes into the reverb as well, so the repeats sit in the same room as
      // the notes.
      verb.Process(rev.l[i] + 0.3f * yl, rev.r[i] + 0.3f * yr, vl, vr);
      // The drums skip the duck gain, and so do the echoes and the reverb, which carry on through
      // the kick.
      float l = drums.l[i] + music.l[i] * duck[i] + yl + vl * 3.0f;
      float r = drums.r[i] + music.r[i] * duck[i] + yr + vr * 3.0f;
      outL[i] = hpL.Hp(l);
      outR[i] = hpR.Hp(r);
    }
    // Whatever rings past the last bar belongs to the start of the next pass.
    size_t tail = total_ - loopLen_;
    // Only the last second of the tail, or all of a shorter one, is faded, so a sound still
    // ringing at the buffer's end does not stop with a click.
    size_t fade = std::min(tail, Secs(1.0));
    for (size_t i = 0; i < tail; ++i) {
      float g = 1.0f;
      if (i >= tail - fade) g = static_cast<float>(tail - i) / static_cast<float>(fade);
      // The tail is added to the start and not put in its place. The remainder lets a tail longer
      // than the loop wrap around more than once.
      outL[i % loopLen_] += outL[loopLen_ + i] * g;
      outR[i % loopLen_] += outR[loopLen_ + i] * g;
    }
    outL.resize(loopLen_);
    outR.resize(loopLen_);
    double sum = 0;
    // The mean of both channels, so one common gain is used and the balance between them stays.
    for (size_t i = 0; i < loopLen_; ++i) sum += 0.5 * (outL[i] * outL[i] + outR[i] * outR[i]);
    float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(loopLen_)));
    // The level is set before the clipping, so the final RMS can end up a little below the target
    // when many peaks are bent. The floor guards a silent song.
    float g = targetRms / std::max(rms, 1e-9f);
    for (size_t i = 0; i < loopLen_; ++i) {
      outL[i] = SoftClip(outL[i] * g, 0.7f);
      outR[i] = SoftClip(outR[i] * g, 0.7f);
    }
    // SoftClip keeps values within 1, so this last step lowers the track by about 1 dB at most.
    float peak = std::max(Peak(outL), Peak(outR));
    // Head-room for the encoder, whose output overshoots the input a little.
    if (peak > 0.89f) {
      Scale(outL, 0.89f / peak);
      Scale(outR, 0.89f / peak);
    }
  }

  Bus drums, music, rev, del;
  // One gain per sample, where 1 means no dip. Duck writes it and Render reads it, so the kicks
  // have to be placed before rendering.
  std::vector<float> duck;
};

// --- Instruments. Every note starts from silence (attack of a few ms), so a
// note that begins exactly on the loop point leaves no step.

struct PadSound {
  // The arrangements fill this and the other sound structs by position, so a new field belongs at
  // the end.
  int voices = 4;
  float detuneCents = 9.0f;
  float cutoff = 1400.0f;
  float attack = 1.0f, release = 1.8f;
  float sub = 0.3f;
};

Samples PadNote(float hz, float holdSecs, const PadSound& p, uint64_t seed) {
  Rng rng(seed);
  Adsr env{p.attack, 0.8f, 0.8f, p.release};
  size_t n = Secs(holdSecs + p.release);
  Samples out(n, 0.0f);
  std::vector<Osc> osc;
  std::vector<double> inc;
  for (int v = 0; v < p.voices; ++v) {
    osc.emplace_back(rng.Uniform());
    // Spreads the voices evenly from -detune to +detune: five voices at 10 cents sit at -10, -5,
    // 0, 5 and 10. A single voice gets 0, which also avoids dividing by voices - 1 = 0.
    float c = p.voices > 1 ? p.detuneCents * (2.0f * static_cast<float>(v) / static_cast<float>(p.voices - 1) - 1.0f) : 0;
    inc.push_back(hz * std::pow(2.0f, c / 1200.0f) / kRate);
  }
  Osc sub(0.0), lfo(rng.Uniform());
  Svf filt;
  float lfoHz = rng.Range(0.15f, 0.35f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float s = 0;
    for (int v = 0; v < p.voices; ++v) s += osc[static_cast<size_t>(v)].Saw(inc[static_cast<size_t>(v)]);
    s /= static_cast<float>(p.voices);
    // The sub is a sine one octave below the note. It is added after the voices are averaged, so
    // its share does not depend on their number.
    s += p.sub * sub.Sine(hz * 0.5 / kRate);
    // The wobble is read only once in 16 samples, so its step is 16 times as large to keep the
    // intended rate. It moves the cutoff by a quarter up and down.
    if (i % 16 == 0) filt.Set(p.cutoff * (1.0f + 0.25f * lfo.Sine(lfoHz * 16.0 / kRate)), 0.8f);
    out[i] = filt.Process(s).lp * env.At(t, holdSecs);
  }
  return out;
}

struct BassSound {
  float cutoff = 400.0f, envAmount = 1200.0f, envDecay = 0.12f;
  float drive = 1.5f, sub = 0.6f, square = 0.3f, reso = 1.2f;
  float release = 0.05f;
};

Samples BassNote(float hz, float holdSecs, const BassSound& p) {
  Adsr env{0.004f, 0.15f, 0.85f, p.release};
  size_t n = Secs(holdSecs + p.release);
  Samples out(n);
  Osc saw, sq(0.25), sub;
  Svf filt;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    double inc = hz / kRate;
    float s = saw.Saw(inc) + p.square * sq.Square(inc);
    // The cutoff starts high and falls to its base within envDecay, which gives each note its
    // pluck.
    if (i % 8 == 0) filt.Set(p.cutoff + p.envAmount * std::exp(-t / p.envDecay), p.reso);
    float y = filt.Process(s).lp + p.sub * sub.Sine(inc);
    // Dividing by tanh(drive) brings an input of 1 back to 1, so more drive changes the tone more
    // than the level. The drive must not be 0. The envelope comes after the distortion, or the
    // note would grow cleaner as it fades.
    out[i] = std::tanh(p.drive * y) / std::tanh(p.drive) * env.At(t, holdSecs);
  }
  return out;
}

Samples SubNote(float hz, float holdSecs, float attack, float release) {
  Adsr env{attack, 0.5f, 0.9f, release};
  size_t n = Secs(holdSecs + release);
  Samples out(n);
  Osc o;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float s = o.Sine(hz / kRate);
    // The cube of a sine contains its third harmonic, so this adds a faint overtone to an
    // otherwise pure tone.
    out[i] = (s + 0.15f * s * s * s) * env.At(t, holdSecs);
  }
  return out;
}

// Soft bell: two-operator FM with a decaying index.
Samples BellNote(float hz, float decay) {
  // After four decay times the level is about 0.018. The fade at the end takes away that last
  // rest.
  size_t n = Secs(decay * 4.0f);
  Samples out(n);
  Osc mod, car2;
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The amount of modulation falls faster than the level, so the bell starts bright and ends as
    // a nearly pure tone.
    float idx = 1.6f * std::exp(-t / (decay * 0.3f));
    float m = mod.Sine(hz * 2.0 / kRate) * idx;
    // The carrier keeps its own phase because Osc has no way to take the modulator's offset.
    phase += static_cast<double>(hz) / kRate;
    phase -= std::floor(phase);
    float s = static_cast<float>(std::sin(kTwoPi * phase + m)) + 0.3f * car2.Sine(2.0 * hz / kRate) * std::exp(-t / (decay * 0.5f));
    float attack = 1.0f - std::exp(-t / 0.003f);
    out[i] = s * attack * std::exp(-t / decay);
  }
  FadeEdges(out, 0.0f, 0.05f);
  return out;
}

struct PluckSound {
  float cutoff = 2500.0f, envAmount = 3000.0f, decay = 0.25f, filterDecay = 0.08f, square = 0.5f;
};

Samples PluckNote(float hz, const PluckSound& p) {
  size_t n = Secs(p.decay * 5.0f);
  Samples out(n);
  Osc a, b(0.5);
  Svf filt;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    double inc = hz / kRate;
    // p.square blends from a pure saw at 0 to a pure square at 1. The square runs about 5 cents
    // sharp, so the two drift slowly against each other.
    float s = a.Saw(inc) * (1.0f - p.square) + b.Square(inc * 1.003) * p.square;
    if (i % 8 == 0) filt.Set(p.cutoff + p.envAmount * std::exp(-t / p.filterDecay), 1.0f);
    out[i] = filt.Process(s).lp * (1.0f - std::exp(-t / 0.002f)) * std::exp(-t / p.decay);
  }
  FadeEdges(out, 0.0f, 0.03f);
  return out;
}

struct LeadSound {
  float cutoff = 3000.0f, envAmount = 2000.0f, vibrato = 0.25f, drive = 1.4f, detune = 8.0f, square = 0.35f;
  float release = 0.12f;
};

Samples LeadNote(float hz, float holdSecs, const LeadSound& p, uint64_t seed) {
  Rng rng(seed);
  Adsr env{0.012f, 0.25f, 0.75f, p.release};
  size_t n = Secs(holdSecs + p.release);
  Samples out(n);
  Osc s1(rng.Uniform()), s2(rng.Uniform()), sq(rng.Uniform()), vib;
  Svf filt;
  // The two saws are moved by the same interval up and down, so the pitch heard stays on the note.
  float up = std::pow(2.0f, p.detune / 1200.0f), down = 1.0f / up;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // The vibrato waits 0.18 s and reaches full depth at 0.48 s, so short notes stay straight and
    // only held ones sing.
    float depth = p.vibrato * Clamp((t - 0.18f) / 0.3f, 0.0f, 1.0f);
    float semis = depth * vib.Sine(5.6 / kRate);
    double inc = hz * std::pow(2.0f, semis / 12.0f) / kRate;
    // The square runs at half the frequency, an octave below the saws, to give the lead some body.
    float s = 0.5f * (s1.Saw(inc * up) + s2.Saw(inc * down)) + p.square * sq.Square(inc * 0.5);
    if (i % 8 == 0) filt.Set(p.cutoff + p.envAmount * std::exp(-t / 0.15f), 1.1f);
    out[i] = std::tanh(p.drive * filt.Process(s).lp) * env.At(t, holdSecs);
  }
  return out;
}

// --- Drums.

Samples Kick(Rng& rng, float punch, float decay, float low) {
  // The generator is passed in and moves on with each call, so two kicks with the same settings
  // still differ in their click.
  size_t n = Secs(decay * 4.0f);
  Samples out(n);
  Osc o;
  Svf click;
  click.Set(3000.0f, 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // With a punch of 1 and a low of 46 the kick falls from 176 Hz to 46 Hz.
    float f = low + 130.0f * punch * std::exp(-t / 0.028f);
    float body = o.Sine(f / kRate) * std::exp(-t / decay);
    float c = click.Process(rng.Bipolar()).bp * std::exp(-t / 0.004f) * 0.6f;
    out[i] = std::tanh(1.8f * (body + c)) * (1.0f - std::exp(-t / 0.0008f));
  }
  FadeEdges(out, 0.0f, 0.02f);
  return out;
}

Samples Snare(Rng& rng, float tone, float decay) {
  size_t n = Secs(decay * 3.5f);
  Samples out(n);
  Osc a, b;
  Svf nz;
  nz.Set(3200.0f, 0.6f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float body = (a.Sine((185.0f + 40.0f * std::exp(-t / 0.01f)) / kRate) + 0.5f * b.Sine(330.0 / kRate)) *
                 std::exp(-t / 0.045f);
    float rattle = nz.Process(rng.Bipolar()).bp * std::exp(-t / decay);
    out[i] = (tone * body + 1.6f * rattle) * (1.0f - std::exp(-t / 0.0007f));
  }
  FadeEdges(out, 0.0f, 0.02f);
  return out;
}

Samples Clap(Rng& rng) {
  size_t n = Secs(0.35);
  Samples out(n);
  Svf bp;
  bp.Set(1300.0f, 1.5f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float env = 0;
    // Three short bursts at 0, 11 and 22 ms, then a longer tail that starts with the third. Taking
    // the larger value and not the sum keeps the overlaps from piling up.
    for (int k = 0; k < 3; ++k) {
      float tk = t - 0.011f * static_cast<float>(k);
      if (tk >= 0) env = std::max(env, (1.0f - std::exp(-tk / 0.0008f)) * std::exp(-tk / 0.008f));
    }
    float tl = t - 0.022f;
    if (tl >= 0) env = std::max(env, (1.0f - std::exp(-tl / 0.0008f)) * std::exp(-tl / 0.09f));
    out[i] = bp.Process(rng.Bipolar()).bp * env;
  }
  FadeEdges(out, 0.0f, 0.02f);
  return out;
}

// 808-style metallic hats: a bank of square waves through a high band-pass.
Samples Hat(Rng& rng, float decay) {
  // The floor of 80 ms would only matter for decays below 0.02 s. The kit's closed hats start at
  // 0.03.
  size_t n = Secs(std::max(0.08f, decay * 4.0f));
  Samples out(n);
  const float freqs[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
  Osc osc[6];
  Svf bp, hp;
  bp.Set(9500.0f, 1.2f);
  hp.Set(7000.0f, 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float m = 0;
    // The squares sit between about 350 and 1360 Hz, far below the two filters. What gets through
    // is their dense upper harmonics, which gives the metallic sound.
    for (int k = 0; k < 6; ++k) m += osc[k].Square(freqs[k] * 1.7 / kRate);
    float s = 0.6f * m / 6.0f + 0.5f * rng.Bipolar();
    float y = hp.Process(bp.Process(s).bp).hp;
    out[i] = y * (1.0f - std::exp(-t / 0.0005f)) * std::exp(-t / decay);
  }
  FadeEdges(out, 0.0f, 0.01f);
  return out;
}

Samples Tom(Rng& rng, float hz) {
  size_t n = Secs(0.7);
  Samples out(n);
  Osc o;
  Svf nz;
  // The strike noise is tuned two octaves above the drum, so it follows the pitch of each tom.
  nz.Set(hz * 4.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float f = hz * (1.0f + 0.6f * std::exp(-t / 0.03f));
    float body = o.Sine(f / kRate) * std::exp(-t / 0.22f);
    float hit = nz.Process(rng.Bipolar()).bp * std::exp(-t / 0.02f);
    out[i] = std::tanh(1.5f * (body + 0.6f * hit)) * (1.0f - std::exp(-t / 0.0008f));
  }
  FadeEdges(out, 0.0f, 0.03f);
  return out;
}

Samples Crash(Rng& rng) {
  size_t n = Secs(2.6);
  Samples out(n);
  Svf hp, bp;
  hp.Set(4500.0f, 0.7f);
  bp.Set(6500.0f, 0.9f);
  Osc ring[4];
  const float freqs[4] = {1432.0f, 2091.0f, 3123.0f, 4211.0f};
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float m = 0;
    for (int k = 0; k < 4; ++k) m += ring[k].Square(freqs[k] / kRate);
    float s = rng.Bipolar() + 0.06f * m;
    out[i] = (hp.Process(s).hp + 0.5f * bp.Process(s).bp) * (1.0f - std::exp(-t / 0.002f)) * std::exp(-t / 0.65f);
  }
  FadeEdges(out, 0.0f, 0.3f);
  return out;
}

Samples Shaker(Rng& rng) {
  size_t n = Secs(0.14);
  Samples out(n);
  Svf bp;
  bp.Set(6200.0f, 1.4f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float env = (1.0f - std::exp(-t / 0.012f)) * std::exp(-t / 0.035f);
    out[i] = bp.Process(rng.Bipolar()).bp * env;
  }
  FadeEdges(out, 0.0f, 0.02f);
  return out;
}

Samples Riser(Rng& rng, float secs) {
  // The extra 0.1 s holds the drop after the peak. The sound is loudest exactly `secs` after its
  // start, so it is placed that long before the beat it leads to.
  size_t n = Secs(secs + 0.1f);
  Samples out(n);
  Svf bp;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = Clamp(t / secs, 0.0f, 1.0f);
    if (i % 16 == 0) bp.Set(300.0f + 7000.0f * x * x, 2.0f);
    float env = x * x * (t < secs ? 1.0f : std::max(0.0f, 1.0f - (t - secs) / 0.1f));
    out[i] = bp.Process(rng.Bipolar()).bp * env;
  }
  return out;
}

// A few variants of each drum so repeats do not sound machine-identical.
struct DrumKit {
  std::vector<Samples> kick, snare, hat, openHat, clap, crash, shaker, tom;
  // Gives back a reference into the kit, so nothing is copied. The list must not be empty. Each
  // pick uses up one random number, so an added hit changes the choices after it.
  Samples& Pick(std::vector<Samples>& v, Rng& rng) { return v[static_cast<size_t>(rng.Below(static_cast<int>(v.size())))]; }
};

DrumKit MakeKit(uint64_t seed, float kickPunch, float kickDecay, float kickLow, float snareTone, float snareDecay) {
  // One generator makes the whole kit in this order, so changing or moving a drum also changes the
  // ones made after it.
  Rng rng(seed);
  DrumKit k;
  for (int i = 0; i < 3; ++i) {
    k.kick.push_back(Kick(rng, kickPunch, kickDecay, kickLow));
    k.snare.push_back(Snare(rng, snareTone, snareDecay));
    k.hat.push_back(Hat(rng, 0.03f + 0.006f * static_cast<float>(i)));
    k.openHat.push_back(Hat(rng, 0.22f));
    k.clap.push_back(Clap(rng));
    k.shaker.push_back(Shaker(rng));
  }
  k.crash.push_back(Crash(rng));
  // From high to low, which the battle track's tom fill relies on when it walks through the
  // indices.
  const float toms[4] = {196.0f, 147.0f, 110.0f, 82.0f};
  for (float hz : toms) k.tom.push_back(Tom(rng, hz));
  return k;
}

// --- Harmony and melody.

const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

int Degree(int root, int deg) {
  // C++ division rounds toward 0, so negative degrees need their own rounding down, or the table
  // index would be negative. Degree -1 gives octave -1 and index 6: root + 10 - 12, two semitones
  // below the root. Degree 7 is the root an octave up.
  int oct = deg >= 0 ? deg / 7 : -((-deg + 6) / 7);
  int d = deg - 7 * oct;
  return root + kMinor[d] + 12 * oct;
}

// A chord as pitch classes (semitones above the key's root); the first is the bass.
struct Chord {
  std::vector<int> pcs;
};

// Root-position close voicing: the root in the octave starting at `low`, each
// further chord tone the next one above the previous note.
std::vector<int> Voice(int keyRoot, const Chord& c, int low) {
  std::vector<int> out;
  for (size_t i = 0; i < c.pcs.size(); ++i) {
    // The remainder brings a ninth such as 14 back to 2, and the loop below raises it above the
    // note before. Tones after the first are only moved up. With key 57, low 52 and the chord 10,
    // 2, 5, the root 67 comes down to 55 and the others stay at 59 and 62.
    int m = keyRoot + c.pcs[i] % 12;
    if (i == 0) {
      while (m < low) m += 12;
      while (m >= low + 12) m -= 12;
    } else {
      while (m <= out.back()) m += 12;
    }
    out.push_back(m);
  }
  return out;
}

int BassOf(int keyRoot, const Chord& c, int low) {
  // Ends up within the octave from `low` to low + 11, so the bass stays in one register whatever
  // the chord.
  int m = keyRoot + c.pcs[0];
  while (m < low) m += 12;
  while (m >= low + 12) m -= 12;
  return m;
}

struct MelNote {
  // bar counts from the start of the phrase, step and len are sixteenths, and deg is a scale
  // degree for Degree(), where 7 is an octave.
  int bar, step, deg, len;
};
using Melody = std::vector<MelNote>;

Melody Shift(Melody m, int degrees) {
  // Moves by scale degrees and not by semitones, so the melody stays in the key. A shift of 7 is
  // an exact octave.
  for (auto& n : m) n.deg += degrees;
  return m;
}

// Sequence up or down, keeping the phrase's last bar (its cadence) in place.
Melody ShiftHead(Melody m, int degrees, int lastBar) {
  for (auto& n : m)
    if (n.bar < lastBar) n.deg += degrees;
  return m;
}

// Ornamented variation: long notes get a neighbour-note turn before the next note.
Melody Ornament(const Melody& m) {
  Melody out;
  for (const auto& n : m) {
    // The pieces fill the same time as before. A note of degree 7 and length 8 becomes 6 steps of
    // 7, one of 8 and one of 7. Notes shorter than 6 pass through unchanged.
    if (n.len >= 6) {
      out.push_back({n.bar, n.step, n.deg, n.len - 2});
      out.push_back({n.bar, n.step + n.len - 2, n.deg + 1, 1});
      out.push_back({n.bar, n.step + n.len - 1, n.deg, 1});
    } else {
      out.push_back(n);
    }
  }
  return out;
}

// Chords in semitones above a minor key's root.
const Chord kI{{0, 3, 7}}, kIadd9{{0, 3, 7, 14}}, kIv{{5, 8, 0}}, kIv7{{5, 8, 0, 3}}, kV7m{{7, 10, 2, 5}},
    kVmaj{{7, 11, 2}}, kVI{{8, 0, 3}}, kVImaj7{{8, 0, 3, 7}}, kIII{{3, 7, 10}}, kVII{{10, 2, 5}},
    kVIIadd9{{10, 2, 5, 12}};

// ---------------------------------------------------------------------------
// Ambient: A minor, 66 bpm, 32 bars of soft pads, a bell melody and a sub bass.

void MakeAmbient(Samples& L, Samples& R) {
  // Nine seconds of tail, as the pads release for up to 3 s and the delay and reverb ring on after
  // them.
  Song song(66.0f, 32, 9.0f);
  const int key = 57;  // A3
  Rng rng(301);
  const std::vector<Chord> p1 = {kIadd9, kVImaj7, kIII, kVIIadd9};
  const std::vector<Chord> p2 = {kIv7, kV7m, kVImaj7, kVII};
  auto chordAt = [&](int bar) -> const Chord& {
    // Bars 16 to 23 use the second progression. Each progression is four bars long and repeats.
    bool second = bar >= 16 && bar < 24;
    return (second ? p2 : p1)[static_cast<size_t>(bar % 4)];
  };
  const float bar = song.BarSecs();
  PadSound pad{5, 10.0f, 1100.0f, 1.6f, 2.6f, 0.25f};
  PadSound padHigh{3, 6.0f, 2200.0f, 2.2f, 3.0f, 0.0f};
  // Raised for each pad note, so each starts its voices at other phases and repeated chords do not
  // sound copied.
  uint64_t seed = 1000;
  for (int b = 0; b < 32; ++b) {
    const Chord& c = chordAt(b);
    // The pads open from 900 to 1400 Hz by the middle of the track and close again, so the end
    // meets the start at nearly the same colour.
    float cutoff = 900.0f + 500.0f * std::sin(static_cast<float>(kPi) * static_cast<float>(b) / 32.0f);
    pad.cutoff = cutoff;
    auto notes = Voice(key, c, 52);
    int v = 0;
    for (int m : notes) {
      // The notes alternate left and right and sit further out the higher they are, from -0.21 for
      // the first to 0.35 for a fourth.
      float pan = (v % 2 == 0 ? -0.35f : 0.35f) * (0.6f + 0.4f * static_cast<float>(v) / 3.0f);
      song.Put(song.music, PadNote(MidiToHz(static_cast<float>(m)), bar * 0.98f, pad, ++seed), song.At(b, 0), 0.22f, pan,
               0.55f, 0.0f);
      ++v;
    }
    // An airy octave layer in the fuller middle sections.
    if (b >= 8 && b < 28) {
      auto hi = Voice(key, c, 64);
      // Takes every second chord tone, the first and the third, to keep the high layer thin.
      for (size_t k = 0; k < hi.size(); k += 2)
        song.Put(song.music, PadNote(MidiToHz(static_cast<float>(hi[k])), bar * 0.95f, padHigh, ++seed), song.At(b, 0),
                 0.09f, k == 0 ? 0.6f : -0.6f, 0.7f, 0.0f);
    }
    // Sub bass joins after the first phrase and rests in the last two bars.
    if (b >= 4 && b < 30) {
      int bass = BassOf(key, c, 33);
      song.Put(song.music, SubNote(MidiToHz(static_cast<float>(bass)), bar * 0.9f, 0.25f, 0.8f), song.At(b, 0), 0.32f,
               0.0f, 0.05f, 0.0f);
    }
  }

  // Bell melody.
  const Melody m = {{0, 0, 7, 6}, {0, 6, 6, 2}, {0, 8, 4, 8},  {1, 0, 5, 4}, {1, 4, 4, 4}, {1, 8, 2, 8},
                    {2, 0, 4, 6}, {2, 6, 6, 2}, {2, 8, 9, 8},  {3, 0, 8, 8}, {3, 8, 6, 4}, {3, 12, 3, 4}};
  const Melody mAnswer = {{0, 0, 7, 6}, {0, 6, 6, 2}, {0, 8, 4, 8},  {1, 0, 5, 4}, {1, 4, 4, 4}, {1, 8, 2, 8},
                          {2, 0, 4, 6}, {2, 6, 2, 2}, {2, 8, 4, 8},  {3, 0, 3, 6}, {3, 6, 1, 2}, {3, 8, -1, 8}};
  const Melody n = {{0, 0, 3, 4}, {0, 4, 5, 4}, {0, 8, 7, 8},  {1, 0, 8, 4}, {1, 4, 6, 4}, {1, 8, 4, 8},
                    {2, 0, 5, 4}, {2, 4, 7, 4}, {2, 8, 11, 8}, {3, 0, 10, 6}, {3, 6, 8, 2}, {3, 8, 6, 8}};
  const Melody n2 = {{0, 0, 5, 4}, {0, 4, 7, 4}, {0, 8, 9, 8}, {1, 0, 8, 6}, {1, 6, 7, 2}, {1, 8, 6, 8},
                     {2, 0, 7, 4}, {2, 4, 5, 4}, {2, 8, 4, 8}, {3, 0, 6, 6}, {3, 6, 5, 2}, {3, 8, 3, 8}};
  auto playBells = [&](const Melody& mel, int atBar, float gain, int octaveDeg, bool sparse) {
    for (const auto& nt : mel) {
      // The length only decides here what is left out, as a bell rings at its own decay.
      if (sparse && nt.len < 4) continue;
      // octaveDeg counts in scale degrees, so the 7 passed for the variation is one octave.
      int midi = Degree(key, nt.deg + octaveDeg);
      float pan = rng.Range(-0.4f, 0.4f);
      float vel = gain * rng.Range(0.85f, 1.0f);
      song.Put(song.music, BellNote(MidiToHz(static_cast<float>(midi)), 1.1f), song.At(atBar + nt.bar, static_cast<float>(nt.step)),
               vel, pan, 0.5f, 0.35f);
    }
  };
  // Intro: a few distant glass notes.
  for (int b = 1; b < 8; b += 2) {
    auto hi = Voice(key, chordAt(b), 76);
    song.Put(song.music, BellNote(MidiToHz(static_cast<float>(hi[static_cast<size_t>(rng.Below(static_cast<int>(hi.size())))])), 1.4f),
             song.At(b, static_cast<float>(4 * rng.Below(3))), 0.05f, rng.Range(-0.7f, 0.7f), 0.8f, 0.5f);
  }
  playBells(m, 8, 0.16f, 0, false);
  playBells(mAnswer, 12, 0.16f, 0, false);
  playBells(n, 16, 0.15f, 0, false);
  playBells(n2, 20, 0.14f, 0, false);
  playBells(Ornament(m), 24, 0.15f, 7, true);
  playBells(mAnswer, 28, 0.11f, 0, true);

  // Soft arpeggio under the middle sections, and a gentle shaker pulse.
  PluckSound pluck{900.0f, 1400.0f, 0.35f, 0.12f, 0.6f};
  // A generator of its own, so changes to the shaker leave the bells' pans and levels as they are.
  Rng drumRng(302);
  std::vector<Samples> shakers;
  for (int i = 0; i < 3; ++i) shakers.push_back(Shaker(drumRng));
  for (int b = 16; b < 30; ++b) {
    auto notes = Voice(key, chordAt(b), 60);
    // Gives a three-note chord a fourth note, the root an octave up, for index 3 of the pattern. A
    // four-note chord already has one there and does not reach the added note.
    notes.push_back(notes[0] + 12);
    const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int s = 0; s < 8; ++s) {
      int midi = notes[static_cast<size_t>(order[s]) % notes.size()];
      // The arpeggio creeps in: 0.3 in bar 16, then 0.63 and 0.97, and full from bar 19. From bar
      // 28 it is halved.
      float fadeIn = Clamp(static_cast<float>(b - 16) / 3.0f + 0.3f, 0.0f, 1.0f);
      float fadeOut = b >= 28 ? 0.5f : 1.0f;
      song.Put(song.music, PluckNote(MidiToHz(static_cast<float>(midi)), pluck), song.At(b, static_cast<float>(s * 2)),
               0.07f * fadeIn * fadeOut * (s % 2 == 0 ? 1.0f : 0.8f), s % 2 == 0 ? -0.3f : 0.3f, 0.35f, 0.3f);
    }
    if (b >= 18 && b < 28)
      for (int s = 2; s < 16; s += 4)
        song.Put(song.drums, shakers[static_cast<size_t>(drumRng.Below(3))], song.At(b, static_cast<float>(s)),
                 0.05f * drumRng.Range(0.7f, 1.0f), 0.25f, 0.3f, 0.0f);
  }
  // The delay repeats after three sixteenths, as in the other tracks. The RMS target of 0.075 is
  // about -22.5 dBFS, the quietest of the three; the others aim at 0.13 and 0.2.
  song.Render(3.0f, 0.45f, 0.88f, 0.35f, 0.075f, L, R);
}

// ---------------------------------------------------------------------------
// Intense: E minor, 112 bpm, 48 bars; driving eighth-note bass and a groove
// that builds from a filtered intro to a full chorus.

void PlayLead(Song& song, const Melody& mel, int atBar, int root, const LeadSound& ls, float gain, float pan,
              float revSend, float delSend, uint64_t& seed) {
  // The seed comes by reference, so the caller's counter goes on and no two lead notes of a track
  // share their starting phases.
  for (const auto& nt : mel) {
    int midi = Degree(root, nt.deg);
    // Each note is held for 92 percent of its length, which leaves a small gap so that repeated
    // notes are heard apart.
    float hold = static_cast<float>(nt.len) * song.StepSecs() * 0.92f;
    song.Put(song.music, LeadNote(MidiToHz(static_cast<float>(midi)), hold, ls, ++seed),
             song.At(atBar + nt.bar, static_cast<float>(nt.step)), gain, pan, revSend, delSend);
  }
}

void MakeIntense(Samples& L, Samples& R) {
  Song song(112.0f, 48, 5.0f);
  const int key = 52;  // E3
  Rng rng(401);
  DrumKit kit = MakeKit(402, 1.0f, 0.16f, 46.0f, 0.8f, 0.12f);
  const std::vector<Chord> p1 = {kI, kVI, kIII, kVII};
  const std::vector<Chord> p2 = {kIv, kVI, kVII, kVmaj};
  // Eight bars each, so the 48 bars make sections 0 to 5. Much of the arrangement below is chosen
  // by this number; section 3 is the breakdown with its own chords.
  auto section = [](int bar) { return bar / 8; };
  auto chordAt = [&](int bar) -> const Chord& {
    return (section(bar) == 3 ? p2 : p1)[static_cast<size_t>(bar % 4)];
  };
  const float step = song.StepSecs();
  uint64_t seed = 4000;

  PadSound pad{4, 12.0f, 1600.0f, 0.25f, 0.6f, 0.0f};
  BassSound bass{300.0f, 1400.0f, 0.09f, 2.0f, 0.55f, 0.35f, 1.3f, 0.03f};
  PluckSound arp{1200.0f, 3500.0f, 0.12f, 0.05f, 0.4f};

  for (int b = 0; b < 48; ++b) {
    int sec = section(b);
    const Chord& c = chordAt(b);
    // The bar after the last one is bar 0, as the track loops, so the final bass note leads back
    // into the beginning.
    const Chord& next = chordAt((b + 1) % 48);
    // Pads: filtered in the intro, open in the choruses.
    float padCut = sec == 0 ? 500.0f + 120.0f * static_cast<float>(b) : (sec == 4 ? 2600.0f : 1700.0f);
    pad.cutoff = padCut;
    auto notes = Voice(key, c, 55);
    for (size_t k = 0; k < notes.size(); ++k)
      song.Put(song.music, PadNote(MidiToHz(static_cast<float>(notes[k])), song.BarSecs() * 0.97f, pad, ++seed), song.At(b, 0),
               sec == 3 ? 0.13f : 0.1f, k == 0 ? -0.5f : (k == 1 ? 0.5f : 0.0f), 0.35f, 0.0f);

    // Bass: eighths on the root, the last one leading to the next chord.
    bass.cutoff = sec == 0 ? 180.0f + 40.0f * static_cast<float>(b) : (sec == 3 ? 260.0f : 420.0f);
    int root = BassOf(key, c, 33);
    int nextRoot = BassOf(key, next, 33);
    // For the first six bars of the breakdown the bass plays two long notes per bar, at steps 0
    // and 8. The last two bars return to eighths and build up again.
    bool half = sec == 3 && (b % 8) < 6;
    for (int s = 0; s < 16; s += half ? 8 : 2) {
      int midi = root;
      if (!half && s == 14 && (b % 2 == 1)) midi = nextRoot;  // anticipate the next chord
      // Small moves around the root: an octave up at step 6 of the odd bars and a fifth up at step
      // 10. The long breakdown notes stay on the root.
      if (!half && s == 6 && (b % 2 == 1)) midi = root + 12;
      if (!half && s == 10) midi = root + 7;
      float hold = (half ? 7.5f : 1.4f) * step;
      float vel = s % 4 == 0 ? 0.36f : 0.3f;
      song.Put(song.music, BassNote(MidiToHz(static_cast<float>(midi)), hold, bass), song.At(b, static_cast<float>(s)), vel, 0.0f,
               0.02f, 0.0f);
    }

    // Sixteenth arpeggio from the groove on; strongest in the breakdown and last chorus.
    if (sec >= 1) {
      auto an = Voice(key, c, 64);
      an.push_back(an[0] + 12);
      float g = sec == 3 ? 0.08f : (sec >= 4 ? 0.065f : 0.045f);
      const int order[16] = {0, 2, 1, 3, 2, 0, 3, 1, 0, 2, 1, 3, 2, 3, 1, 2};
      for (int s = 0; s < 16; ++s) {
        // The chords here have three notes, four with the added octave, so each number in the
        // pattern has a note of its own.
        int midi = an[static_cast<size_t>(order[s]) % an.size()];
        // The filter opens from 1100 to 1660 Hz over each section and then starts over.
        arp.cutoff = 1100.0f + 80.0f * static_cast<float>(b % 8);
        song.Put(song.music, PluckNote(MidiToHz(static_cast<float>(midi)), arp), song.At(b, static_cast<float>(s)),
                 g * (s % 4 == 0 ? 1.0f : 0.7f), s % 2 ? 0.45f : -0.45f, 0.2f, 0.25f);
      }
    }

    // Drums.
    bool fourFloor = sec == 4 || sec == 5;
    std::vector<int> kicks;
    if (sec == 0) {
      if (b >= 4) kicks = {0, 8};
    } else if (sec == 3) {
      if ((b % 8) < 6) kicks = {0};
      else kicks = {0, 4, 8, 12};
    } else if (fourFloor) {
      kicks = {0, 4, 8, 12};
      if (b % 2 == 1) kicks.push_back(14);
    } else {
      kicks = {0, 6, 8, 10};
    }
    // Replaces the pattern chosen above. The last two bars thin out, so the loop falls back into
    // the quiet intro without a break.
    if (sec == 5 && (b % 8) >= 6) kicks = {0, 8};
    for (int s : kicks) {
      size_t at = song.At(b, static_cast<float>(s));
      song.Put(song.drums, kit.Pick(kit.kick, rng), at, 0.62f, 0.0f, 0.03f, 0.0f);
      // Placed with the same start as the kick, so the music gives way exactly under it.
      song.Duck(at, 0.35f, 0.18f);
    }
    bool snares = sec == 1 || sec == 2 || sec == 4 || (sec == 5 && (b % 8) < 6);
    if (snares) {
      for (int s : {4, 12}) song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, static_cast<float>(s)), 0.42f, 0.05f, 0.18f, 0.0f);
      if (sec == 4)
        for (int s : {4, 12}) song.Put(song.drums, kit.Pick(kit.clap, rng), song.At(b, static_cast<float>(s)), 0.25f, -0.1f, 0.2f, 0.0f);
      if (b % 4 == 3) song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, 15), 0.16f, 0.05f, 0.1f, 0.0f);
    }
    // Hats: eighths, sixteenths in the choruses, open hats on the off-beats.
    int hatStep = (sec == 2 || sec == 4) ? 1 : 2;
    for (int s = 0; s < 16; s += hatStep) {
      // The off-beats are the loudest, then the other eighths, then the sixteenths between them.
      float vel = (s % 4 == 2) ? 0.2f : (s % 2 == 0 ? 0.14f : 0.09f);
      vel *= rng.Range(0.85f, 1.05f);
      if (sec == 0 && b < 2) vel *= 0.5f;
      if (fourFloor && s % 4 == 2) {
        song.Put(song.drums, kit.Pick(kit.openHat, rng), song.At(b, static_cast<float>(s)), 0.12f, 0.3f, 0.1f, 0.0f);
        // The open hat takes the place of the closed one on this step.
        continue;
      }
      song.Put(song.drums, kit.Pick(kit.hat, rng), song.At(b, static_cast<float>(s)), vel, 0.3f, 0.05f, 0.0f);
    }
    if (b % 8 == 0 && sec >= 1) song.Put(song.drums, kit.crash[0], song.At(b, 0), 0.22f, -0.35f, 0.3f, 0.0f);
  }
  // Snare roll and riser before the last chorus, a smaller riser before the theme.
  for (int s = 0; s < 16; ++s) {
    // The breakdown has no other snares, so this roll stands alone in bar 31 and grows from 0.1 to
    // 0.4.
    float g = 0.1f + 0.3f * static_cast<float>(s) / 15.0f;
    song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(31, static_cast<float>(s)), g, 0.0f, 0.25f, 0.0f);
  }
  // Two bars long from bar 30, so it peaks as bar 32 begins. The two below are one bar long and
  // peak at bars 8 and 16.
  song.Put(song.music, Riser(rng, song.BarSecs() * 2.0f), song.At(30, 0), 0.09f, 0.0f, 0.4f, 0.0f);
  song.Put(song.music, Riser(rng, song.BarSecs()), song.At(7, 0), 0.06f, 0.0f, 0.4f, 0.0f);
  song.Put(song.music, Riser(rng, song.BarSecs()), song.At(15, 0), 0.06f, 0.0f, 0.4f, 0.0f);

  // Lead themes (E4 root).
  const int leadRoot = key + 12;
  const Melody a = {{0, 0, 4, 3},  {0, 3, 4, 3},  {0, 6, 2, 2},  {0, 8, 4, 4},  {0, 12, 7, 4},
                    {1, 0, 7, 3},  {1, 3, 5, 3},  {1, 6, 4, 2},  {1, 8, 2, 6},  {1, 14, 4, 2},
                    {2, 0, 6, 3},  {2, 3, 4, 3},  {2, 6, 2, 2},  {2, 8, 4, 4},  {2, 12, 6, 4},
                    {3, 0, 5, 6},  {3, 6, 3, 2},  {3, 8, 1, 8}};
  const Melody aAnswer = {{0, 0, 4, 3},  {0, 3, 4, 3},  {0, 6, 2, 2},  {0, 8, 4, 4},  {0, 12, 7, 4},
                          {1, 0, 7, 3},  {1, 3, 5, 3},  {1, 6, 4, 2},  {1, 8, 2, 6},  {1, 14, 4, 2},
                          {2, 0, 6, 3},  {2, 3, 7, 3},  {2, 6, 9, 2},  {2, 8, 8, 6},  {2, 14, 6, 2},
                          {3, 0, 8, 6},  {3, 6, 6, 2},  {3, 8, 6, 8}};
  const Melody bTheme = {{0, 0, 7, 8}, {0, 8, 5, 8}, {1, 0, 4, 8}, {1, 8, 2, 8},
                         {2, 0, 3, 8}, {2, 8, 6, 8}, {3, 0, 4, 12}, {3, 12, 8, 4}};
  LeadSound lead{2600.0f, 2200.0f, 0.22f, 1.5f, 7.0f, 0.3f, 0.1f};
  PlayLead(song, a, 16, leadRoot, lead, 0.22f, 0.1f, 0.25f, 0.3f, seed);
  PlayLead(song, aAnswer, 20, leadRoot, lead, 0.22f, 0.1f, 0.25f, 0.3f, seed);
  // PlayLead renders its notes at once, so changing a sound afterwards affects only the calls that
  // follow.
  LeadSound soft = lead;
  soft.cutoff = 1600.0f;
  soft.envAmount = 800.0f;
  PlayLead(song, bTheme, 24, leadRoot, soft, 0.19f, -0.1f, 0.4f, 0.4f, seed);
  PlayLead(song, ShiftHead(bTheme, 2, 3), 28, leadRoot, soft, 0.19f, -0.1f, 0.4f, 0.4f, seed);
  lead.cutoff = 3200.0f;
  // Played an octave higher, where the lead stands out more, so the gain is lower.
  PlayLead(song, Shift(a, 7), 32, leadRoot, lead, 0.19f, 0.1f, 0.25f, 0.3f, seed);
  PlayLead(song, Ornament(aAnswer), 36, leadRoot, lead, 0.22f, 0.1f, 0.25f, 0.3f, seed);
  // Echo of the motif's head in the outro, fading.
  Melody head(a.begin(), a.begin() + 5);
  PlayLead(song, head, 40, leadRoot, soft, 0.12f, 0.2f, 0.4f, 0.5f, seed);
  PlayLead(song, Shift(head, -2), 44, leadRoot, soft, 0.09f, -0.2f, 0.4f, 0.5f, seed);

  song.Render(3.0f, 0.35f, 0.75f, 0.4f, 0.13f, L, R);
}

// ---------------------------------------------------------------------------
// Battle: D minor, 164 bpm, 72 bars; dense drums, distorted sixteenth bass,
// power stabs and a saw lead.

void MakeBattle(Samples& L, Samples& R) {
  Song song(164.0f, 72, 4.0f);
  const int key = 50;  // D3
  Rng rng(501);
  DrumKit kit = MakeKit(502, 1.2f, 0.12f, 50.0f, 1.0f, 0.1f);
  const std::vector<Chord> p1 = {kI, kVI, kIII, kVII};
  const std::vector<Chord> p2 = {kI, kIv, kVI, kVmaj};
  const std::vector<Chord> p3 = {kVI, kVII, kI, kI};
  auto section = [](int bar) { return bar / 8; };
  auto chordAt = [&](int bar) -> const Chord& {
    int sec = section(bar);
    // Nine sections of eight bars. Sections 3 and 7 share the progression that ends on the major
    // fifth, the bridge has its own, and the rest use the first.
    const auto& p = (sec == 3 || sec == 7) ? p2 : (sec == 4 ? p3 : p1);
    return p[static_cast<size_t>(bar % 4)];
  };
  const float step = song.StepSecs();
  uint64_t seed = 5000;

  PadSound pad{5, 14.0f, 2400.0f, 0.08f, 0.4f, 0.0f};
  BassSound bass{500.0f, 1800.0f, 0.06f, 3.5f, 0.5f, 0.4f, 1.4f, 0.02f};
  PluckSound arp{1800.0f, 4000.0f, 0.09f, 0.04f, 0.5f};

  for (int b = 0; b < 72; ++b) {
    int sec = section(b);
    int inSec = b % 8;
    const Chord& c = chordAt(b);
    bool bridge = sec == 4;
    bool build = sec == 5;
    bool climax = sec == 6;

    // Sustained saw chords, power stabs in the driving sections.
    auto notes = Voice(key, c, 57);
    // Sections 0, 2, 5 and 8 have no held chords and leave the room to the stabs and the arpeggio.
    if (bridge || sec == 1 || sec == 3 || sec == 7 || climax) {
      pad.cutoff = bridge ? 1800.0f : 2600.0f;
      for (size_t k = 0; k < notes.size(); ++k)
        song.Put(song.music, PadNote(MidiToHz(static_cast<float>(notes[k])), song.BarSecs() * 0.96f, pad, ++seed),
                 song.At(b, 0), bridge ? 0.12f : 0.085f, k == 0 ? -0.55f : (k == 1 ? 0.55f : 0.0f), 0.3f, 0.0f);
    }
    if (!bridge) {
      int root = BassOf(key, c, 45);
      const int stabs[5] = {0, 3, 6, 10, 12};
      PadSound stab{3, 10.0f, 3000.0f, 0.005f, 0.08f, 0.0f};
      for (int s : stabs) {
        // Root, fifth and octave without a third, so the same stab fits major and minor chords.
        for (int iv : {0, 7, 12}) {
          song.Put(song.music, PadNote(MidiToHz(static_cast<float>(root + iv)), step * 1.6f, stab, ++seed),
                   song.At(b, static_cast<float>(s)), build ? 0.05f : 0.075f, iv == 7 ? 0.4f : -0.2f, 0.15f, 0.0f);
        }
      }
    }

    // Bass: distorted sixteenths with octave and fifth jumps.
    int root = BassOf(key, c, 33);
    const int pattern[16] = {0, 0, 12, 0, 0, 0, 12, 0, 0, 0, 7, 0, 12, 0, 7, 0};
    if (bridge) {
      for (int s = 0; s < 16; s += 4)
        song.Put(song.music, BassNote(MidiToHz(static_cast<float>(root)), step * 3.6f, bass), song.At(b, static_cast<float>(s)),
                 0.34f, 0.0f, 0.02f, 0.0f);
    } else {
      for (int s = 0; s < 16; ++s) {
        // The pattern is in semitones above the root: mostly the root itself, with octaves and
        // fifths as accents.
        int midi = root + pattern[s];
        song.Put(song.music, BassNote(MidiToHz(static_cast<float>(midi)), step * 0.8f, bass), song.At(b, static_cast<float>(s)),
                 s % 4 == 0 ? 0.36f : 0.28f, 0.0f, 0.0f, 0.0f);
      }
    }

    // Arpeggio in the build and the climax.
    if (build || climax || sec == 2) {
      auto an = Voice(key, c, 69);
      an.push_back(an[0] + 12);
      for (int s = 0; s < 16; ++s) {
        // The chord has three notes and the octave makes four, so the figure climbs once per beat.
        int midi = an[static_cast<size_t>(s) % an.size()];
        song.Put(song.music, PluckNote(MidiToHz(static_cast<float>(midi)), arp), song.At(b, static_cast<float>(s)),
                 (build ? 0.03f + 0.006f * static_cast<float>(inSec) : 0.05f) * (s % 4 == 0 ? 1.0f : 0.75f),
                 s % 2 ? 0.5f : -0.5f, 0.15f, 0.2f);
      }
    }

    // Drums.
    std::vector<int> kicks;
    if (bridge) kicks = {0, 10};
    else if (climax || sec == 8) kicks = {0, 2, 4, 6, 8, 10, 11, 12, 14};
    else if (sec == 3 || sec == 7) kicks = {0, 2, 4, 6, 8, 10, 12, 14};
    else kicks = {0, 3, 6, 8, 11, 14};
    for (int s : kicks) {
      size_t at = song.At(b, static_cast<float>(s));
      song.Put(song.drums, kit.Pick(kit.kick, rng), at, s % 4 == 0 ? 0.6f : 0.48f, 0.0f, 0.02f, 0.0f);
      // A shallower and shorter dip than in the intense track. Kicks can come one step apart here,
      // about 91 ms, and a long recovery would hold the music down.
      song.Duck(at, 0.25f, 0.1f);
    }
    if (bridge) {
      song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, 8), 0.55f, 0.05f, 0.35f, 0.0f);
      song.Put(song.drums, kit.Pick(kit.clap, rng), song.At(b, 8), 0.3f, -0.05f, 0.35f, 0.0f);
    } else if (build) {
      // The snares double up as the build goes on: quarters for four bars, eighths for two, then
      // sixteenths.
      int every = inSec < 4 ? 4 : (inSec < 6 ? 2 : 1);
      for (int s = 0; s < 16; s += every) {
        // Rises evenly over the 128 steps of the section, from 0.2 to just under 0.55.
        float g = 0.2f + 0.35f * (static_cast<float>(inSec * 16 + s) / 128.0f);
        song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, static_cast<float>(s)), g, 0.05f, 0.2f, 0.0f);
      }
    } else {
      for (int s : {4, 12}) {
        song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, static_cast<float>(s)), 0.55f, 0.05f, 0.2f, 0.0f);
        song.Put(song.drums, kit.Pick(kit.clap, rng), song.At(b, static_cast<float>(s)), 0.22f, -0.05f, 0.2f, 0.0f);
      }
      // Quiet extra hits that each come with a chance of one half, so the bars do not repeat
      // exactly. The fixed seed makes them the same on each run.
      for (int s : {7, 15})
        if (rng.Uniform() < 0.5f) song.Put(song.drums, kit.Pick(kit.snare, rng), song.At(b, static_cast<float>(s)), 0.13f, 0.05f, 0.05f, 0.0f);
    }
    // Hats: sixteenths everywhere but the bridge, with open hats on the upbeats.
    for (int s = 0; s < 16; s += bridge ? 2 : 1) {
      if (!bridge && s % 4 == 2 && (climax || sec == 2 || sec == 8)) {
        song.Put(song.drums, kit.Pick(kit.openHat, rng), song.At(b, static_cast<float>(s)), 0.15f, 0.35f, 0.08f, 0.0f);
        continue;
      }
      float vel = (s % 4 == 0 ? 0.2f : (s % 2 == 0 ? 0.16f : 0.1f)) * rng.Range(0.85f, 1.05f);
      song.Put(song.drums, kit.Pick(kit.hat, rng), song.At(b, static_cast<float>(s)), vel, 0.35f, 0.03f, 0.0f);
    }
    // Tom fill closing every section (replaces the last half bar's snares).
    if (inSec == 7 && !build) {
      for (int s = 8; s < 16; ++s) {
        // Two hits for each of the four toms, from high to low, while the pan moves from left to
        // right.
        size_t t = static_cast<size_t>((s - 8) / 2);
        song.Put(song.drums, kit.tom[t], song.At(b, static_cast<float>(s)), 0.4f, -0.5f + 0.33f * static_cast<float>(t), 0.2f, 0.0f);
      }
    }
    if (b % 8 == 0 || (climax && b % 4 == 0))
      song.Put(song.drums, kit.crash[0], song.At(b, 0), 0.3f, -0.4f, 0.3f, 0.0f);
  }
  // Four bars long from bar 44, so it peaks where the climax begins at bar 48.
  song.Put(song.music, Riser(rng, song.BarSecs() * 4.0f), song.At(44, 0), 0.08f, 0.0f, 0.4f, 0.0f);

  // Lead (D4 root).
  const int leadRoot = key + 12;
  const Melody a = {{0, 0, 7, 2},  {0, 2, 7, 2},  {0, 4, 6, 2},  {0, 6, 7, 2},  {0, 8, 4, 4},  {0, 12, 2, 2}, {0, 14, 4, 2},
                    {1, 0, 5, 4},  {1, 4, 4, 2},  {1, 6, 5, 2},  {1, 8, 7, 4},  {1, 12, 9, 4},
                    {2, 0, 9, 4},  {2, 4, 8, 2},  {2, 6, 7, 2},  {2, 8, 6, 4},  {2, 12, 4, 4},
                    {3, 0, 6, 6},  {3, 6, 4, 2},  {3, 8, 3, 4},  {3, 12, 1, 4}};
  const Melody aAnswer = {{0, 0, 7, 2},  {0, 2, 7, 2},  {0, 4, 6, 2},  {0, 6, 7, 2},  {0, 8, 4, 4},  {0, 12, 2, 2}, {0, 14, 4, 2},
                          {1, 0, 5, 4},  {1, 4, 4, 2},  {1, 6, 5, 2},  {1, 8, 7, 4},  {1, 12, 9, 4},
                          {2, 0, 9, 2},  {2, 2, 10, 2}, {2, 4, 11, 4}, {2, 8, 9, 4},  {2, 12, 7, 4},
                          {3, 0, 8, 8},  {3, 8, 6, 4},  {3, 12, 8, 4}};
  const Melody bTheme = {{0, 0, 4, 6},  {0, 6, 2, 2},  {0, 8, 0, 4},  {0, 12, 2, 4},
                         {1, 0, 3, 6},  {1, 6, 5, 2},  {1, 8, 7, 8},
                         {2, 0, 9, 6},  {2, 6, 8, 2},  {2, 8, 7, 8},
                         {3, 0, 8, 8},  {3, 8, 4, 8}};
  const Melody bridgeTheme = {{0, 0, 9, 16}, {1, 0, 11, 16}, {2, 0, 7, 12}, {2, 12, 9, 4}, {3, 0, 7, 16}};
  const Melody bridgeAnswer = {{0, 0, 7, 16}, {1, 0, 8, 16}, {2, 0, 9, 12}, {2, 12, 11, 4}, {3, 0, 7, 16}};
  LeadSound lead{3400.0f, 2600.0f, 0.28f, 2.0f, 9.0f, 0.4f, 0.08f};
  // The shared settings of the lead in one place. The lines below lay the phrases end to end, four
  // bars each, and leave bars 40 to 47, the build, without a lead.
  auto play = [&](const Melody& m, int bar, float gain) { PlayLead(song, m, bar, leadRoot, lead, gain, 0.05f, 0.2f, 0.22f, seed); };
  play(a, 8, 0.24f);
  play(aAnswer, 12, 0.24f);
  play(Ornament(a), 16, 0.24f);
  play(aAnswer, 20, 0.24f);
  play(bTheme, 24, 0.24f);
  play(ShiftHead(bTheme, 2, 3), 28, 0.24f);
  play(bridgeTheme, 32, 0.21f);
  play(bridgeAnswer, 36, 0.21f);
  play(Shift(a, 7), 48, 0.18f);
  play(Shift(aAnswer, 7), 52, 0.18f);
  play(Ornament(bTheme), 56, 0.24f);
  play(ShiftHead(bTheme, 2, 3), 60, 0.24f);
  play(a, 64, 0.24f);
  play(aAnswer, 68, 0.24f);

  // The loudest target of the three, about -14 dBFS, so more of its peaks reach the soft clipping.
  song.Render(3.0f, 0.3f, 0.7f, 0.45f, 0.2f, L, R);
}

// ---------------------------------------------------------------------------

struct Effect {
  const char* name;
  // Held as a function, so an effect is only made when its turn comes and one buffer is in memory
  // at a time.
  std::function<Samples()> make;
};

void Report(const std::string& name, const Samples& l, const Samples* r) {
  float peak = Peak(l), rms = Rms(l);
  if (r) {
    peak = std::max(peak, Peak(*r));
    // The two channels' RMS values are joined through their squares, since averaging the values
    // themselves would come out too low for unequal channels.
    rms = std::sqrt(0.5f * (rms * rms + Rms(*r) * Rms(*r)));
  }
  // The floors turn silence into -180 dB, where the logarithm of 0 would be minus infinity.
  std::printf("%-24s %7.2f s  peak %6.1f dBFS  rms %6.1f dBFS\n", name.c_str(), static_cast<double>(l.size()) / kRate,
              20.0 * std::log10(std::max(peak, 1e-9f)), 20.0 * std::log10(std::max(rms, 1e-9f)));
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 stands for a wrong command line, 1 for a file that could not be written and 0 for
  // success.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <resources-dir> [--sounds] [--music]\n", argv[0]);
    return 2;
  }
  bool sounds = false, music = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sounds") == 0) sounds = true;
    else if (std::strcmp(argv[i], "--music") == 0) music = true;
    else {
      std::fprintf(stderr, "unknown option: %s\n", argv[i]);
      return 2;
    }
  }
  // Set only when neither flag was given, so naming one set leaves the other one's files alone.
  if (!sounds && !music) sounds = music = true;
  const std::filesystem::path root = argv[1];

  if (sounds) {
    const std::filesystem::path dir = root / "Sounds";
    // Makes missing parent folders too and accepts one that is already there.
    std::filesystem::create_directories(dir);
    const std::vector<Effect> effects = {
        {"Footstep1", [] { return Footstep(1); }}, {"Footstep2", [] { return Footstep(2); }},
        {"Footstep3", [] { return Footstep(3); }}, {"Footstep4", [] { return Footstep(4); }},
        {"Jump", Jump},           {"Land", Land},         {"SlideLoop", SlideLoop}, {"SlideStart", SlideStart},
        {"WindLoop", WindLoop},   {"SwordSwing", SwordSwing}, {"SwordHit", SwordHit}, {"GunShot", GunShot},
        {"Hurt", Hurt},           {"ButtonClick", ButtonClick}, {"Pop", Pop},
        {"SpikeOut", SpikeOut},   {"PlankBreak", PlankBreak},
    };
    for (const auto& e : effects) {
      Samples s = e.make();
      std::string file = std::string(e.name) + ".wav";
      // Stops at the first failure. Files written before it stay, and a new run simply writes them
      // again.
      if (!WriteWav(dir / file, s)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / file).string().c_str());
        return 1;
      }
      Report("Sounds/" + file, s, nullptr);
    }
  }

  if (music) {
    const std::filesystem::path dir = root / "Music";
    std::filesystem::create_directories(dir);
    struct Track {
      const char* name;
      void (*make)(Samples&, Samples&);
      // Fixed and different for each track. A random serial would change the file on each run.
      int serial;
    };
    const Track tracks[] = {{"ambient", MakeAmbient, 0x5B0001}, {"intense", MakeIntense, 0x5B0002}, {"battle", MakeBattle, 0x5B0003}};
    for (const auto& t : tracks) {
      Samples l, r;
      t.make(l, r);
      std::string file = std::string(t.name) + ".ogg";
      if (!WriteOgg(dir / file, l, r, 0.3f, t.serial, t.name)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / file).string().c_str());
        return 1;
      }
      Report("Music/" + file, l, &r);
    }
  }
  return 0;
}
