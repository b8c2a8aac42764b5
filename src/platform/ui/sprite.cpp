#include "platform/ui/sprite.h"

#include <map>

#include "platform/data/assets.h"
#include "platform/render/texture.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Load(const std::string& dataPath, std::string& error) {
  // Shared for the run: every widget naming the same path draws the same sprite.
  static std::map<std::string, std::weak_ptr<Sprite>> cache;
  if (auto hit = cache[dataPath].lock()) return hit;
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (!DecodeImageFile(dataPath, w, h, rgba, error)) return nullptr;
  auto s = FromPixels(w, h, std::move(rgba));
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
