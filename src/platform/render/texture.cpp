#include "platform/render/texture.h"

#include <SDL2/SDL.h>
#include "platform/render/gl.h"
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/data/assets.h"
#include "platform/render/window.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Texture>>& Cache() { return AssetCache<Texture>::Map(); }
}  // namespace

namespace {

// The JPEG reader in stb_image 2.27 trusts the symbol counts of a Huffman table (DHT) and writes
// past the table when they add up to more than 256. Every DHT segment is checked here first, by
// walking the file's markers; true when the bytes are not JPEG or every table is sound.
bool JpegTablesSound(const unsigned char* b, size_t size, std::string& why) {
  // The reader takes any number of 0xFF fill bytes before the start-of-image marker, as before
  // every marker.
  size_t pos = 0;
  while (pos < size && b[pos] == 0xFF) ++pos;
  if (pos == 0 || pos >= size || b[pos] != 0xD8) return true;
  ++pos;
  while (pos + 1 < size) {
    if (b[pos] != 0xFF) {  // entropy-coded data (after a scan header) up to the next marker
      ++pos;
      continue;
    }
    const unsigned char m = b[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // stuffed byte, TEM, RSTn, SOI
      pos += 2;
      continue;
    }
    if (m == 0xD9) return true;  // end of image
    if (pos + 3 >= size) return true;  // cut short: the decoder reports that itself
    const size_t length = (static_cast<size_t>(b[pos + 2]) << 8) | b[pos + 3];
    if (length < 2) {
      why = "damaged JPEG segment length";
      return false;
    }
    if (m == 0xC4) {
      size_t at = pos + 4;
      const size_t end = std::min(size, pos + 2 + length);
      while (at < end) {
        if (at + 17 > end) {
          why = "damaged JPEG Huffman table";
          return false;
        }
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += b[at + i];
        if (symbols > 256 || at + 17 + symbols > end) {
          why = "damaged JPEG Huffman table (" + std::to_string(symbols) + " symbols)";
          return false;
        }
        at += 17 + symbols;
      }
    }
    pos += 2 + length;
  }
  return true;
}

// stb_image copies an empty IDAT chunk that comes before any data into a buffer it has not made
// yet (memcpy to null, undefined even for no bytes). Empty IDAT chunks hold nothing, so a copy of
// the file without them reads the same; an empty result means there was none to leave out.
std::vector<unsigned char> PngWithoutEmptyData(const unsigned char* b, size_t size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(b, kSignature, 8) != 0) return {};
  std::vector<unsigned char> out;
  size_t pos = 8, copied = 0;
  while (pos + 8 <= size) {  // a chunk's length and type (its checksum may be cut off: the reader goes on)
    const size_t length = (static_cast<size_t>(b[pos]) << 24) | (static_cast<size_t>(b[pos + 1]) << 16) |
                          (static_cast<size_t>(b[pos + 2]) << 8) | b[pos + 3];
    if (length == 0 && std::memcmp(b + pos + 4, "IDAT", 4) == 0) {
      out.insert(out.end(), b + copied, b + pos);
      copied = std::min(pos + 12, size);
    }
    if (pos + 12 > size || length > size - pos - 12) break;
    pos += 12 + length;
  }
  if (copied == 0) return {};
  out.insert(out.end(), b + copied, b + size);
  return out;
}

}  // namespace

bool DecodeImageBytes(const unsigned char* bytes, size_t size, const std::string& label, int& width, int& height,
                      std::vector<unsigned char>& rgba, std::string& error) {
  // The decoder's own reason; some of its refusals leave none (a damaged chunk after a sound
  // header), and then the stage it stopped at is named instead.
  auto reason = [](const char* stage) {
    const char* why = stbi_failure_reason();
    return std::string(why && *why ? why : stage);
  };
  if (size == 0 || size > static_cast<size_t>(INT_MAX)) {
    error = "cannot read image \"" + label + "\": " + (size == 0 ? "empty file" : "file too large");
    return false;
  }
  const std::vector<unsigned char> png = PngWithoutEmptyData(bytes, size);
  if (!png.empty()) {
    bytes = png.data();
    size = png.size();
  }
  const int len = static_cast<int>(size);
  if (std::string why; !JpegTablesSound(bytes, size, why)) {
    error = "cannot read image \"" + label + "\": " + why;
    return false;
  }
  // The header alone first: its size is checked before anything is allocated for the pixels.
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes, len, &w, &h, &n)) {
    error = "cannot read image \"" + label + "\": " + reason("not a readable PNG, JPEG, BMP or TGA header");
    return false;
  }
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide ||
      static_cast<long long>(w) * h > kMaxImagePixels) {
    error = "cannot read image \"" + label + "\": " + std::to_string(w) + " x " + std::to_string(h) +
            " pixels is too large (at most " + std::to_string(kMaxImageSide) + " a side and " +
            std::to_string(kMaxImagePixels) + " pixels)";
    return false;
  }
  // No image format packs pixels tighter than about 1 : 1000 (deflate's limit; JPEG and run-length
  // codes stay below it), so a header that declares far more than its file could hold is refused
  // rather than decoded into a large buffer of filler (a 56-byte TGA declaring 3855 x 3855).
  const long long declared = static_cast<long long>(w) * h * std::max(1, n);
  if (declared > kMaxImageExpansion * static_cast<long long>(size) + 65536) {
    error = "cannot read image \"" + label + "\": its header declares " + std::to_string(w) + " x " +
            std::to_string(h) + " pixels, more than its " + std::to_string(size) + " bytes can hold";
    return false;
  }
  unsigned char* data = stbi_load_from_memory(bytes, len, &width, &height, &n, 4);
  if (!data) {
    error = "cannot read image \"" + label + "\": " + reason("its picture data is damaged");
    return false;
  }
  if (width != w || height != h) {  // the decoder read another header than the probe did
    stbi_image_free(data);
    error = "cannot read image \"" + label + "\": inconsistent header";
    return false;
  }
  rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  return true;
}

bool DecodeImageFile(const std::string& dataPath, int& width, int& height, std::vector<unsigned char>& rgba,
                     std::string& error) {
  // Confined to the data folder, and a regular file, like every other data file.
  std::string full;
  if (!Assets::Resolve(dataPath, full, error)) {
    error = "cannot read image \"" + dataPath + "\": " + error;
    return false;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    error = "cannot read image \"" + dataPath + "\": cannot open file";
    return false;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImageBytes(bytes.data(), bytes.size(), dataPath, width, height, rgba, error);
}

std::shared_ptr<Texture> Texture::Load(const std::string& dataPath, std::string& error) {
  auto& cache = Cache();
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (!DecodeImageFile(dataPath, w, h, rgba, error)) return nullptr;
  auto t = FromPixels(w, h, std::move(rgba));
  t->path_ = dataPath;
  cache[dataPath] = t;
  return t;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<unsigned char> rgba) {
  auto t = std::make_shared<Texture>();
  t->width_ = width;
  t->height_ = height;
  t->pixels_ = std::move(rgba);
  return t;
}

Texture::~Texture() { ReleaseGpu(); }

bool Texture::valid() const {
  return width_ > 0 && height_ > 0 && pixels_.size() >= static_cast<size_t>(width_) * height_ * 4;
}

unsigned Texture::nativeHandle() const {
  if (!Window::Get().isOpen() || !valid()) return 0;
  if (handle_ && generation_ == Window::contextGeneration()) return handle_;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  handle_ = tex;
  generation_ = Window::contextGeneration();
  return handle_;
}

void Texture::ReleaseGpu() const {
  // Names of an older context went away with it. The current-context check asks SDL rather than
  // the window object, which may be gone when cached images are freed at exit.
  if (handle_ && generation_ == Window::contextGeneration() && SDL_GL_GetCurrentContext())
    glDeleteTextures(1, &handle_);
  handle_ = 0;
}

}  // namespace engine
