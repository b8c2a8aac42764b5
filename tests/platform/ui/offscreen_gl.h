#pragma once
// A GL 3.3 core context (the game window, hidden, on SDL_VIDEODRIVER=offscreen) and a colour
// framebuffer to read pixels from, for UI tests.
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/window.h"

namespace sbtest {

class OffscreenGL {
 public:
  // Uses the game's window (hidden) for the GL context, so the shared window other tests keep
  // open is never torn down under them; draws into a framebuffer of its own.
  OffscreenGL(int width, int height) : width_(width), height_(height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    if (!engine::Window::Get().Open(o, error_)) return;
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) error_ = "framebuffer incomplete";
  }
  ~OffscreenGL() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void Clear(float r, float g, float b) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // RGBA rows from the top of the picture.
  std::vector<unsigned char> Read() {
    std::vector<unsigned char> px(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<unsigned char> flipped(px.size());
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
      std::copy(px.begin() + y * row, px.begin() + (y + 1) * row, flipped.begin() + (height_ - 1 - y) * row);
    return flipped;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  GLuint fbo_ = 0, tex_ = 0;
  std::string error_;
};

// Pixels in [x0, x1) x [y0, y1) whose red channel exceeds `threshold`.
inline int CountBright(const std::vector<unsigned char>& px, int width, int x0, int y0, int x1, int y1,
                       int threshold = 128) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (px[(static_cast<size_t>(y) * width + x) * 4] > threshold) ++n;
  return n;
}

}  // namespace sbtest
