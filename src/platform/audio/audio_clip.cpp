#include "platform/audio/audio_clip.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"

namespace engine {
namespace {

uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// RIFF/WAVE with PCM 8-bit (unsigned) or 16-bit (signed little-endian), mono or stereo.
bool DecodeWav(const std::vector<uint8_t>& b, std::vector<int16_t>& out, int& channels, int& rate,
               std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  int format = 0, bits = 0;
  channels = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    size_t size = ReadU32(chunk + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) { error = "truncated format chunk"; return false; }
      format = ReadU16(b.data() + body);
      channels = ReadU16(b.data() + body + 2);
      rate = static_cast<int>(ReadU32(b.data() + body + 4));
      bits = ReadU16(b.data() + body + 14);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format in the first two bytes of its sub-format.
      if (format == 0xFFFE && size >= 26 && avail >= 26) format = ReadU16(b.data() + body + 24);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = std::min(size, avail);  // a writer that never closed leaves a bad size: take what is there
      break;
    }
    pos = body + size + (size & 1);
  }
  if (channels == 0) { error = "no format chunk"; return false; }
  if (!data) { error = "no data chunk"; return false; }
  if (format != 1) { error = "unsupported WAV encoding " + std::to_string(format) + " (PCM only)"; return false; }
  if (channels < 1 || channels > 2) { error = "unsupported channel count " + std::to_string(channels); return false; }
  if (rate < 1000 || rate > 384000) { error = "unsupported sample rate " + std::to_string(rate); return false; }
  if (bits == 8) {
    size_t n = dataSize / channels * channels;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) << 8);
  } else if (bits == 16) {
    size_t n = dataSize / (2 * channels) * channels;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
  } else {
    error = "unsupported sample size " + std::to_string(bits) + " bits (8 or 16)";
    return false;
  }
  return true;
}

class PcmDecoder : public AudioDecoder {
 public:
  PcmDecoder(std::shared_ptr<const std::vector<int16_t>> pcm, int channels)
      : pcm_(std::move(pcm)), channels_(channels) {}
  int Read(int16_t* out, int frames) override {
    int64_t total = static_cast<int64_t>(pcm_->size()) / channels_;
    int n = static_cast<int>(std::min<int64_t>(frames, total - pos_));
    if (n <= 0) return 0;
    std::memcpy(out, pcm_->data() + pos_ * channels_, sizeof(int16_t) * n * channels_);
    pos_ += n;
    return n;
  }
  bool Rewind() override { pos_ = 0; return true; }
  int64_t position() const override { return pos_; }

 private:
  std::shared_ptr<const std::vector<int16_t>> pcm_;
  int channels_;
  int64_t pos_ = 0;
};

class VorbisDecoder : public AudioDecoder {
 public:
  VorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, stb_vorbis* v, int channels)
      : bytes_(std::move(bytes)), v_(v), channels_(channels) {}
  ~VorbisDecoder() override { stb_vorbis_close(v_); }
  int Read(int16_t* out, int frames) override {
    int got = 0;
    while (got < frames) {
      int n = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + got * channels_, (frames - got) * channels_);
      if (n <= 0) break;
      got += n;
    }
    pos_ += got;
    return got;
  }
  bool Rewind() override {
    pos_ = 0;
    return stb_vorbis_seek_start(v_) != 0;
  }
  int64_t position() const override { return pos_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;  // stb_vorbis reads from these while it decodes
  stb_vorbis* v_;
  int channels_;
  int64_t pos_ = 0;
};

stb_vorbis* OpenVorbis(const std::vector<uint8_t>& bytes, int* err) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  return stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), err, nullptr);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() { return AssetCache<AudioClip>::Map(); }

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) { error = "cannot open " + path; return false; }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) { error = "cannot read " + path; return false; }
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) { error = "cannot read " + path; return false; }
  return true;
}

}  // namespace

std::unique_ptr<AudioDecoder> MakePcmDecoder(std::shared_ptr<const std::vector<int16_t>> pcm, int channels) {
  return std::make_unique<PcmDecoder>(std::move(pcm), channels);
}

std::unique_ptr<AudioDecoder> MakeVorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  int err = 0;
  stb_vorbis* v = OpenVorbis(*bytes, &err);
  if (!v) return nullptr;
  int channels = stb_vorbis_get_info(v).channels;
  return std::make_unique<VorbisDecoder>(std::move(bytes), v, channels);
}

std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = name;
  c->pcm_ = std::make_shared<const std::vector<int16_t>>();
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                std::string& error) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = name;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    auto pcm = std::make_shared<std::vector<int16_t>>();
    if (!DecodeWav(bytes, *pcm, c->channels_, c->frequency_, error)) return nullptr;
    c->frames_ = static_cast<int64_t>(pcm->size()) / c->channels_;
    c->pcm_ = std::move(pcm);
    c->streamed_ = c->length() > streamingThreshold;
    return c;
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    int err = 0;
    stb_vorbis* v = OpenVorbis(bytes, &err);
    if (!v) { error = "unreadable OGG Vorbis data (decoder error " + std::to_string(err) + ")"; return nullptr; }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    c->channels_ = info.channels;
    c->frequency_ = static_cast<int>(info.sample_rate);
    c->frames_ = stb_vorbis_stream_length_in_samples(v);
    if (c->channels_ < 1 || c->channels_ > 2) {
      stb_vorbis_close(v);
      error = "unsupported channel count " + std::to_string(c->channels_);
      return nullptr;
    }
    if (c->length() > streamingThreshold) {
      stb_vorbis_close(v);
      c->streamed_ = true;
      c->vorbis_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
      return c;
    }
    auto pcm = std::make_shared<std::vector<int16_t>>();
    std::vector<int16_t> chunk(4096 * c->channels_);
    for (;;) {
      int n = stb_vorbis_get_samples_short_interleaved(v, c->channels_, chunk.data(), static_cast<int>(chunk.size()));
      if (n <= 0) break;
      pcm->insert(pcm->end(), chunk.begin(), chunk.begin() + n * c->channels_);
    }
    stb_vorbis_close(v);
    c->frames_ = static_cast<int64_t>(pcm->size()) / c->channels_;
    c->pcm_ = std::move(pcm);
    return c;
  }
  error = "not a WAV or OGG file";
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return nullptr;
  std::string inner;
  auto c = FromBytes(std::move(bytes), path, inner);
  if (!c) error = path + ": " + inner;
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& dataPath, std::string& error) {
  auto& cache = Cache();
  if (auto it = cache.find(dataPath); it != cache.end()) {
    if (it->second->loadFailed()) error = dataPath + ": could not be loaded earlier";
    return it->second;
  }
  std::string base = Assets::FullPath("Resources/" + dataPath);
  std::vector<std::string> candidates;
  std::string lower = Lower(dataPath);
  if (lower.ends_with(".ogg") || lower.ends_with(".wav"))
    candidates = {base};
  else
    candidates = {base + ".ogg", base + ".wav"};
  std::shared_ptr<AudioClip> clip;
  std::string lastError = "no such clip (looked for " + candidates.front() +
                          (candidates.size() > 1 ? " and .wav" : "") + ")";
  for (const auto& path : candidates) {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) continue;
    std::string err;
    clip = LoadFile(path, err);
    if (clip) break;
    lastError = err;
  }
  if (!clip) {
    error = "audio clip \"" + dataPath + "\": " + lastError;
    Log::Warning(error + "; playing silence instead");
    clip = Silent(dataPath);
    clip->loadFailed_ = true;
  } else {
    clip->name_ = dataPath;
  }
  cache[dataPath] = clip;
  return clip;
}

std::unique_ptr<AudioDecoder> AudioClip::OpenDecoder() const {
  if (vorbis_) {
    auto d = MakeVorbisDecoder(vorbis_);
    if (d) return d;
    return MakePcmDecoder(std::make_shared<const std::vector<int16_t>>(), channels_);
  }
  return MakePcmDecoder(pcm_ ? pcm_ : std::make_shared<const std::vector<int16_t>>(), channels_);
}

const std::vector<int16_t>& AudioClip::pcm() const {
  static const std::vector<int16_t> none;
  return pcm_ ? *pcm_ : none;
}

unsigned AudioClip::DeviceBuffer() {
  AudioSystem& sys = AudioSystem::Get();
  if (!sys.hasDevice() || !pcm_ || pcm_->empty()) return 0;
  if (buffer_ == 0 || bufferGeneration_ != sys.deviceGeneration()) {
    buffer_ = sys.CreateBuffer(pcm_->data(), static_cast<int>(pcm_->size()), channels_, frequency_);
    bufferGeneration_ = sys.deviceGeneration();
  }
  return buffer_;
}

AudioClip::~AudioClip() {
  if (buffer_ != 0) AudioSystem::Get().DeleteBuffer(buffer_, bufferGeneration_);
}

}  // namespace engine
