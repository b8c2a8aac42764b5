#pragma once
// The one image asset: an image file (PNG, JPEG, TGA, BMP through stb_image) shared by data
// path, used alike by materials (Material.texture) and by UI images (Image.sprite). One cache
// (AssetCache<Texture>, emptied by Assets::ClearCaches) serves both. Pixels stay on the CPU; the
// GL texture is made on first use in the current context and freed with the asset.
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Images larger than this are refused from their header, before any pixel is decoded.
inline constexpr int kMaxImageSide = 8192;
inline constexpr long long kMaxImagePixels = 8192LL * 4096;  // 128 MB as RGBA8
// At most this many bytes of pixels (width x height x the file's channels) per byte of file.
inline constexpr long long kMaxImageExpansion = 4096;

// Decodes a PNG/JPG data file into RGBA8 pixels, top row first; false with `error` naming the file.
bool DecodeImageFile(const std::string& dataPath, int& width, int& height, std::vector<unsigned char>& rgba,
                     std::string& error);
// Decodes image file contents (PNG, JPEG, TGA or BMP) the same way; `label` names them in errors.
bool DecodeImageBytes(const unsigned char* bytes, size_t size, const std::string& label, int& width, int& height,
                      std::vector<unsigned char>& rgba, std::string& error);

class Texture {
 public:
  // Same shared image for the same data path; null with `error` when the file cannot be read.
  static std::shared_ptr<Texture> Load(const std::string& dataPath, std::string& error);
  // An image from RGBA8 pixels, top row first (generated images, tests); not cached.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<unsigned char> rgba);
  ~Texture();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<unsigned char>& pixels() const { return pixels_; }
  const std::string& path() const { return path_; }
  // Has width x height RGBA8 pixels to show.
  bool valid() const;

  // The GL texture name (also usable as an ImTextureID), uploaded on first use: rows top first,
  // so v = 0 is the image's top row as UI coordinates run (the 3D shaders turn mesh v, which
  // runs up, around); mipmapped; clamped at the edges (materials are sampled through a
  // repeating sampler by the renderer). 0 without a context or without valid pixels.
  unsigned nativeHandle() const;
  void ReleaseGpu() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> pixels_;
  std::string path_;
  mutable unsigned handle_ = 0;
  mutable unsigned generation_ = 0;
};

}  // namespace engine
