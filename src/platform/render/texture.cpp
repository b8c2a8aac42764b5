#include "platform/render/texture.h"

#include "platform/render/gl.h"
#include <stb_image.h>

#include <map>

#include "platform/data/assets.h"
#include "platform/render/window.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Texture>>& Cache() { return AssetCache<Texture>::Map(); }
}  // namespace

bool DecodeImageFile(const std::string& dataPath, int& width, int& height, std::vector<unsigned char>& rgba,
                     std::string& error) {
  int n = 0;
  const std::string full = Assets::FullPath(dataPath);
  unsigned char* data = stbi_load(full.c_str(), &width, &height, &n, 4);
  if (!data) {
    error = "cannot read image \"" + dataPath + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  return true;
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

unsigned Texture::nativeHandle() const {
  if (!Window::Get().isOpen() || pixels_.empty()) return 0;
  if (handle_ && generation_ == Window::contextGeneration()) return handle_;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows are stored top first; GL's first row is the bottom one, so v runs downward in the
  // image, as UV (0,0) at the bottom-left corner expects after the flip below.
  std::vector<unsigned char> flipped(pixels_.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy(pixels_.begin() + y * row, pixels_.begin() + (y + 1) * row, flipped.begin() + (height_ - 1 - y) * row);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  handle_ = tex;
  generation_ = Window::contextGeneration();
  return handle_;
}

void Texture::ReleaseGpu() const {
  if (handle_ && generation_ == Window::contextGeneration() && Window::Get().isOpen()) glDeleteTextures(1, &handle_);
  handle_ = 0;
}

}  // namespace engine
