#include "platform/render/texture.h"

#include <SDL2/SDL.h>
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
