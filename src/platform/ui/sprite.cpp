#include "platform/ui/sprite.h"

#include <stb_image.h>

#include <map>

#include "platform/data/assets.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Load(const std::string& dataPath, std::string& error) {
  // Shared for the run: every widget naming the same path draws the same sprite.
  static std::map<std::string, std::weak_ptr<Sprite>> cache;
  if (auto hit = cache[dataPath].lock()) return hit;
  const std::string full = Assets::FullPath(dataPath);
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(full.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    error = "cannot read image \"" + dataPath + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return nullptr;
  }
  auto s = FromPixels(w, h, std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(w) * h * 4));
  stbi_image_free(pixels);
  s->path = dataPath;
  cache[dataPath] = s;
  return s;
}

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<unsigned char> rgba) {
  auto s = std::make_shared<Sprite>();
  s->width = width;
  s->height = height;
  s->rgba = std::move(rgba);
  return s;
}

}  // namespace engine
