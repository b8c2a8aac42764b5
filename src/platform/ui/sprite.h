#pragma once
// An image for UI widgets (Image.sprite), read from a PNG/JPG data path with stb_image.
// The pixels stay on the CPU until the UI renderer first draws the sprite.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite {
 public:
  static std::shared_ptr<Sprite> Load(const std::string& dataPath, std::string& error);
  // A sprite from RGBA8 pixels (generated images, tests).
  static std::shared_ptr<Sprite> FromPixels(int width, int height, std::vector<unsigned char> rgba);

  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  std::string path;

  // GL texture owned by the UI renderer; `generation` tells a texture of an older context apart.
  unsigned texture = 0;
  unsigned generation = 0;
};

}  // namespace engine
