#pragma once
// Draws ImGui draw lists with OpenGL 3.3 core through libepoxy (shaders in the GLES 3.0 subset).
// Internal to the UI system; needs a current GL context.
#include <vector>

#include "platform/render/gl_program.h"

struct ImDrawList;
struct ImFontAtlas;

namespace engine {

class Texture;

class UIGLRenderer {
 public:
  bool Init();
  void Shutdown();
  bool ready() const { return program_.valid(); }
  // (Re)uploads the font atlas texture and stores its id as the atlas's TexID.
  void UploadFont(ImFontAtlas& atlas);
  // GL texture of an image (the asset owns it; uploaded on first use in this context).
  unsigned SpriteTexture(Texture& sprite);
  // Draws the lists in order into the bound framebuffer of the given pixel size.
  void Draw(const std::vector<ImDrawList*>& lists, int width, int height);

 private:
  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, fontTexture_ = 0;
  unsigned generation_ = 0;
};

}  // namespace engine
