#pragma once
// An offscreen SDL window with a GL 3.3 core context and a colour framebuffer to read pixels
// from, for UI tests (SDL_VIDEODRIVER=offscreen).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sbtest {

class OffscreenGL {
 public:
  OffscreenGL(int width, int height) : width_(width), height_(height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("ui test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      error_ = SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = SDL_GetError();
      return;
    }
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) error_ = "framebuffer incomplete";
  }
  ~OffscreenGL() {
    if (context_) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteTextures(1, &tex_);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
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
