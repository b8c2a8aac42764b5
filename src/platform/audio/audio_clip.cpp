#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <map>
#include <mutex>

#include <vorbis/vorbisfile.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/global_reset.h"
#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/data/assets.h"

namespace engine {
namespace {

// The top byte is made unsigned before the shift, because a value of 128 or more shifted by 24
// does not fit in a signed int.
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
  // At least 8 bytes remain for the chunk header, so the subtraction for avail below cannot wrap
  // around.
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
      // The walk ends at the sample data, so a format chunk must come before it; otherwise
      // channels is still 0 and the file is refused.
      break;
    }
    // Chunks are padded to an even length: a body of 5 bytes is followed by one pad byte, so the
    // next header starts 14 bytes after this one.
    pos = body + size + (size & 1);
  }
  if (channels == 0) { error = "no format chunk"; return false; }
  if (!data) { error = "no data chunk"; return false; }
  if (format != 1) { error = "unsupported WAV encoding " + std::to_string(format) + " (PCM only)"; return false; }
  if (channels < 1 || channels > 2) { error = "unsupported channel count " + std::to_string(channels); return false; }
  if (rate < 1000 || rate > 384000) { error = "unsupported sample rate " + std::to_string(rate); return false; }
  if (bits == 8) {
    // Rounds down to whole frames, so 5 bytes of stereo give 4 samples and the two channels stay
    // paired.
    size_t n = dataSize / channels * channels;
    out.resize(n);
    // Unsigned 8-bit silence is 128. Moving it to 0 and scaling by 256 maps 0 to -32768 and 255 to
    // 32512.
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

// Reads samples already in memory. The samples are shared and the position is its own, counted in
// frames rather than single samples.
class PcmDecoder : public AudioDecoder {
 public:
  PcmDecoder(std::shared_ptr<const std::vector<int16_t>> pcm, int channels)
      : pcm_(std::move(pcm)), channels_(channels) {}
  int Read(int16_t* out, int frames) override {
    int64_t total = static_cast<int64_t>(pcm_->size()) / channels_;
    // The minimum also covers the end: with 100 frames left a request for 256 gives 100, and the
    // next one gives 0.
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

// Ogg Vorbis through libvorbisfile, reading from the clip's bytes in memory. Every read and
// seek the library asks for is checked against the buffer's bounds here.
struct MemorySource {
  // Shared ownership keeps the bytes alive for as long as a stream reads from them.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  size_t pos = 0;
};

size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
  auto* src = static_cast<MemorySource*>(source);
  if (size == 0 || count == 0) return 0;
  const size_t left = src->bytes->size() - src->pos;
  // Follows fread in handing over whole items only: with 10 bytes left and items of 4, it copies 2
  // items. Dividing instead of multiplying keeps a huge count from overflowing.
  const size_t items = std::min(count, left / size);
  std::memcpy(out, src->bytes->data() + src->pos, items * size);
  src->pos += items * size;
  return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* src = static_cast<MemorySource*>(source);
  const auto size = static_cast<ogg_int64_t>(src->bytes->size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(src->pos);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  // The limits are compared before adding, so an extreme offset cannot overflow. From position 30
  // of 100, offsets from -30 to 70 pass; landing exactly on the end is allowed.
  if (offset < -base || offset > size - base) return -1;
  src->pos = static_cast<size_t>(base + offset);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

std::string VorbisErrorText(int code) {
  switch (code) {
    case OV_ENOTVORBIS: return "no Vorbis stream";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "decoder fault";
    case OV_EIMPL: return "unsupported Vorbis feature";
    default: return "decoder error " + std::to_string(code);
  }
}

// One open Vorbis stream. Only the first logical stream is ever handed over (see
// FirstStreamLength); should a later section still change channels or rate, reading ends there.
class VorbisStream {
 public:
  ~VorbisStream() {
    // Only a stream that opened successfully is cleared.
    if (open_) ov_clear(&file_);
  }
  bool Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error) {
    source_.bytes = std::move(bytes);
    source_.pos = 0;
    // There is no close callback, since source_ owns the bytes. The library keeps the address of
    // source_, so an opened stream must stay at one place in memory; its users hold it by
    // unique_ptr.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    // On failure the library releases what it set up itself.
    const int rc = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks);
    if (rc != 0) {
      error = "unreadable OGG Vorbis data (" + VorbisErrorText(rc) + ")";
      return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info) {
      error = "unreadable OGG Vorbis data (no stream information)";
      return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    // The library reports an unknown length as a negative code, which becomes 0 frames here.
    frames_ = total > 0 ? total : 0;
    return true;
  }
  int channels() const { return channels_; }
  long rate() const { return rate_; }
  int64_t frames() const { return frames_; }  // as the stream declares it

  // Reads up to `frames` frames of 16-bit interleaved samples; 0 at the end or on a fatal error.
  int Read(int16_t* out, int frames) {
    int got = 0;
    int faults = 0;
    // One ov_read call may return far less than asked for, so the loop goes on until the request
    // is filled or the stream ends.
    while (got < frames && !ended_) {
      int section = 0;
      const int bytes = (frames - got) * channels_ * 2;
      const long n = ov_read(&file_, reinterpret_cast<char*>(out + static_cast<size_t>(got) * channels_), bytes,
                             /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &section);
      // The count starts anew in each call. The 64th gap falls through to the test below and ends
      // the stream, so damaged data cannot hold the loop for long.
      if (n == OV_HOLE && ++faults < 64) continue;  // a gap in the data: go on after it
      if (n <= 0) {
        ended_ = true;
        break;
      }
      const vorbis_info* info = ov_info(&file_, section);
      if (!info || info->channels != channels_ || info->rate != rate_) {
        ended_ = true;  // what was just read has another layout: leave it out
        break;
      }
      // The library counts bytes: 4096 bytes of stereo are 1024 frames.
      got += static_cast<int>(n / (2 * channels_));
    }
    return got;
  }
  bool Rewind() {
    ended_ = false;
    // Seeks by sample first and falls back to the raw start of the data if that fails. Clearing
    // ended_ lets Read deliver again after the end was reached.
    return ov_pcm_seek(&file_, 0) == 0 || ov_raw_seek(&file_, 0) == 0;
  }

 private:
  MemorySource source_;
  OggVorbis_File file_{};
  bool open_ = false;
  bool ended_ = false;
  int channels_ = 0;
  long rate_ = 0;
  int64_t frames_ = 0;
};

// The checksum of an Ogg page (CRC-32, polynomial 0x04C11DB7, not reflected, its own field as 0).
uint32_t OggPageCrc(const uint8_t* page, size_t size) {
  // Built on the first call only; each entry is the effect of one leading byte on the checksum.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ byte];
  }
  return crc;
}

// The length of the first logical stream: the bytes up to the page that begins another one
// (a chained or multiplexed file). A clip plays its first stream only, and libvorbisfile is never
// handed the later links, whose damaged headers it does not release fully. Pages are found as
// the library finds them: a page whose checksum fails is skipped by looking for the next capture
// pattern after its first byte.
size_t FirstStreamLength(const std::vector<uint8_t>& b) {
  size_t pos = 0;
  bool haveFirst = false;
  uint32_t first = 0;
  // A page header has 27 fixed bytes, the last of which gives the number of entries in the segment
  // table that follows.
  while (pos + 27 <= b.size()) {
    bool page = std::memcmp(b.data() + pos, "OggS", 4) == 0;
    size_t length = 0;
    if (page) {
      const size_t segments = b[pos + 26];
      length = 27 + segments;
      if (pos + length <= b.size()) {
        // The body length is the sum of the table: entries 255 and 10 make a page of 27 + 2 + 265
        // = 294 bytes.
        for (size_t i = 0; i < segments; ++i) length += b[pos + 27 + i];
      }
      // The size test comes first, so the checksum never reads past the buffer.
      page = pos + length <= b.size() && OggPageCrc(b.data() + pos, length) == ReadU32(b.data() + pos + 22);
    }
    if (!page) {  // not a whole, sound page here: find the next one, as the library does
      static constexpr uint8_t kCapture[] = {'O', 'g', 'g', 'S'};
      // Searching from the next byte on guarantees progress even when the bad page sits right at
      // pos.
      auto next = std::search(b.begin() + static_cast<ptrdiff_t>(pos) + 1, b.end(), std::begin(kCapture), std::end(kCapture));
      if (next == b.end()) break;
      pos = static_cast<size_t>(next - b.begin());
      continue;
    }
    const uint8_t flags = b[pos + 5];
    const uint32_t serial = ReadU32(b.data() + pos + 14);
    if (flags & 0x02) {  // beginning of a logical stream
      // A repeated start page with the same serial number does not end the stream; only a
      // different one does.
      if (haveFirst && serial != first) return pos;
      haveFirst = true;
      first = serial;
    }
    pos += length;
  }
  return b.size();
}

// Applies the same limits to Vorbis as DecodeWav applies to WAV.
bool SupportedLayout(int channels, long rate, std::string& error) {
  if (channels < 1 || channels > 2) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  return true;
}

// Adapts a stream that is already open to the decoder interface and counts the frames delivered
// since the last rewind.
class VorbisDecoder : public AudioDecoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<VorbisStream> stream) : stream_(std::move(stream)) {}
  int Read(int16_t* out, int frames) override {
    const int got = stream_->Read(out, frames);
    pos_ += got;
    return got;
  }
  bool Rewind() override {
    pos_ = 0;
    return stream_->Rewind();
  }
  int64_t position() const override { return pos_; }

 private:
  std::unique_ptr<VorbisStream> stream_;
  int64_t pos_ = 0;
};

std::string Lower(std::string s) {
  // The cast is needed because tolower is undefined for negative char values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() { return AssetCache<AudioClip>::Map(); }

// A clip is at most this big (the longest music track is a few megabytes).
constexpr std::size_t kMaxClipBytes = std::size_t{64} << 20;

// Reads a whole clip file: never waiting on a pipe or device, only a regular file of a sane size.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  std::string bytes;
  switch (ReadRegularFile(path, bytes, kMaxClipBytes)) {
    case FileRead::Ok: out.assign(bytes.begin(), bytes.end()); return true;
    case FileRead::NotRegular: error = path + " is not a regular file"; return false;
    case FileRead::TooLarge: error = path + " is larger than " + std::to_string(kMaxClipBytes >> 20) + " MB"; return false;
    case FileRead::Missing: error = "cannot open " + path; return false;
    case FileRead::Failed: break;
  }
  error = "cannot read " + path;
  return false;
}

}  // namespace

std::unique_ptr<AudioDecoder> MakePcmDecoder(std::shared_ptr<const std::vector<int16_t>> pcm, int channels) {
  return std::make_unique<PcmDecoder>(std::move(pcm), channels);
}

// Returns null when the data cannot be opened or its layout is unsupported; the error text is
// dropped.
std::unique_ptr<AudioDecoder> MakeVorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  auto stream = std::make_unique<VorbisStream>();
  std::string error;
  if (!stream->Open(std::move(bytes), error) || !SupportedLayout(stream->channels(), stream->rate(), error))
    return nullptr;
  return std::make_unique<VorbisDecoder>(std::move(stream));
}

std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = name;
  c->pcm_ = std::make_shared<const std::vector<int16_t>>();
  return c;
}

// Goes by content, not by file name, so WAV data in a file ending in .ogg still loads. On failure
// it returns null and fills in error.
std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                std::string& error) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = name;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    auto pcm = std::make_shared<std::vector<int16_t>>();
    if (!DecodeWav(bytes, *pcm, c->channels_, c->frequency_, error)) return nullptr;
    // DecodeWav lets through only 1 or 2 channels, so this never divides by zero.
    c->frames_ = static_cast<int64_t>(pcm->size()) / c->channels_;
    c->pcm_ = std::move(pcm);
    // For WAV this only sets the flag: the samples stay decoded in memory, however long the clip
    // is.
    c->streamed_ = c->length() > streamingThreshold;
    return c;
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    bytes.resize(FirstStreamLength(bytes));
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto stream = std::make_unique<VorbisStream>();
    if (!stream->Open(shared, error) || !SupportedLayout(stream->channels(), stream->rate(), error)) return nullptr;
    c->channels_ = stream->channels();
    c->frequency_ = static_cast<int>(stream->rate());
    c->frames_ = stream->frames();
    // A long clip keeps only the compressed bytes. The stream opened here served to read the
    // layout and length, and OpenDecoder opens another for each use.
    if (c->length() > streamingThreshold) {
      c->streamed_ = true;
      c->vorbis_ = std::move(shared);
      return c;
    }
    // Decoded whole: never more than the stream declares, so a clip that claims to be short
    // cannot grow without bound in memory.
    auto pcm = std::make_shared<std::vector<int16_t>>();
    pcm->reserve(static_cast<size_t>(c->frames_) * c->channels_);
    std::vector<int16_t> chunk(4096 * c->channels_);
    int64_t left = c->frames_;
    while (left > 0) {
      // Asking for no more than is left enforces the declared length: 10000 frames are read as
      // 4096, 4096 and 1808.
      const int n = stream->Read(chunk.data(), static_cast<int>(std::min<int64_t>(4096, left)));
      if (n <= 0) break;
      pcm->insert(pcm->end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n) * c->channels_);
      left -= n;
    }
    // The stream may end before its declared length, so the count is taken again from what was
    // decoded.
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
  const std::string base = "Resources/" + dataPath;
  std::vector<std::string> candidates;
  std::string lower = Lower(dataPath);
  if (lower.ends_with(".ogg") || lower.ends_with(".wav"))
    candidates = {base};
  else
    candidates = {base + ".ogg", base + ".wav"};
  std::shared_ptr<AudioClip> clip;
  std::string lastError = "no such clip (looked for " + Assets::FullPath(candidates.front()) +
                          (candidates.size() > 1 ? " and .wav" : "") + ")";
  for (const auto& candidate : candidates) {
    // Confined like every other data file: inside the data folder once symlinks are resolved,
    // and a regular file (checked without opening it, so a pipe cannot hang the load).
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(Assets::FullPath(candidate), ec))) continue;
    std::string path, err;
    if (!Assets::Resolve(candidate, path, err)) {
      lastError = err;
      continue;
    }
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
    // If the kept bytes no longer open, the caller still gets a decoder, one that ends at once.
    return MakePcmDecoder(std::make_shared<const std::vector<int16_t>>(), channels_);
  }
  return MakePcmDecoder(pcm_ ? pcm_ : std::make_shared<const std::vector<int16_t>>(), channels_);
}

const std::vector<int16_t>& AudioClip::pcm() const {
  // Static, so the returned reference stays valid for clips without decoded samples.
  static const std::vector<int16_t> none;
  return pcm_ ? *pcm_ : none;
}

unsigned AudioClip::DeviceBuffer() {
  AudioSystem& sys = AudioSystem::Get();
  if (!sys.hasDevice() || !pcm_ || pcm_->empty()) return 0;
  // The buffer is made on first use and again after the device generation changes, because the
  // stored number belongs to the earlier device. Clips kept as compressed bytes have no samples
  // and returned 0 above.
  if (buffer_ == 0 || bufferGeneration_ != sys.deviceGeneration()) {
    buffer_ = sys.CreateBuffer(pcm_->data(), static_cast<int>(pcm_->size()), channels_, frequency_);
    bufferGeneration_ = sys.deviceGeneration();
  }
  return buffer_;
}

AudioClip::~AudioClip() {
  // The generation goes along with the number, which means nothing without the device it was made
  // for.
  if (buffer_ != 0) AudioSystem::Get().DeleteBuffer(buffer_, bufferGeneration_);
}

SB_GLOBAL_RESET(AudioClipStreaming) {
  AudioClip::streamingThreshold = 10.0f;
}

}  // namespace engine
