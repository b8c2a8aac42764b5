/*
 * Creates, resizes and frees the textures and framebuffer behind an offscreen picture. Ensure can
 * run every frame: it returns at once while size and format match, and otherwise releases the old
 * objects before building new ones. Bind then directs drawing into the result.
 */
#include <epoxy/gl.h>

#include "platform/render/renderer_impl.h"

namespace engine {

// Deleted names go back to 0, which stands for "no object". format and hasDepth may stay stale,
// because Ensure rebuilds whenever fbo is 0.
void RenderTarget::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteTextures(1, &depth);
  fbo = color = depth = 0;
  w = h = 0;
}

void RenderTarget::Ensure(int width, int height, unsigned internalFormat, bool withDepth, bool depthCompare) {
  if (fbo && w == width && h == height && format == internalFormat && hasDepth == withDepth) return;
  Release();
  w = width;
  h = height;
  format = internalFormat;
  hasDepth = withDepth;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (internalFormat) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    // No pixels are uploaded, yet format and type must suit the internal format: GL_RG16F gives
    // GL_RG with GL_HALF_FLOAT.
    const GLenum fmt = internalFormat == GL_R8 ? GL_RED : internalFormat == GL_RG16F ? GL_RG : GL_RGBA;
    const GLenum type = internalFormat == GL_RGBA16F || internalFormat == GL_RG16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, fmt, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  } else {
    // With no colour attachment, the framebuffer must neither draw nor read colour.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  if (withDepth) {
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, depthCompare ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, depthCompare ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (depthCompare) {
      // Sampling now returns a comparison instead of a depth: reference 0.4 against stored 0.5
      // passes and gives 1. Linear filtering blends neighbouring results, which softens shadow
      // edges.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  }
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
}

}  // namespace engine
