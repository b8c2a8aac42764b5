/*
 * Turns ImGui draw lists into OpenGL draw calls with one shader, one vertex array and one pair of
 * streamed buffers. Init comes first and builds these. UploadFont then puts the atlas's coverage
 * in a texture and gives the atlas its id, which comes back in the draw commands. Draw compares
 * each command's texture with that id to choose between coverage and colour sampling.
 */
#include "platform/ui/ui_gl_renderer.h"

#include "platform/render/gl.h"
#include <imgui.h>

#include <cstddef>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_program.h"
#include "platform/render/texture.h"

namespace engine {
namespace {

unsigned g_generation = 0;

// The version line and precision defaults come from GlProgram, for desktop GL and GLES alike.
const char* kVertex = R"(
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Coverage becomes the alpha of a white texel, so the vertex colour alone tints text.
const char* kFragment = R"(
uniform sampler2D uTex;
uniform int uAlphaOnly;  // the font atlas: one channel, its coverage
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() {
  vec4 t = texture(uTex, vUV);
  if (uAlphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  outColor = vColor * t;
}
)";

// One channel per texel (GL_R8): the font atlas's coverage, a quarter of an RGBA copy.
unsigned MakeTexture(int w, int h, const unsigned char* alpha) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed bytes. At GL's default alignment of 4, a 510-wide atlas would be read
  // as 512 bytes per row and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  return tex;
}

// The vertex attributes read from vertex `first` of the bound buffer on. A draw list of more than
// 64k vertices starts its later commands at a vertex offset; OpenGL ES 3.0 and WebGL 2 have no
// base-vertex draw, so the attributes are moved instead.
void PointAttributes(unsigned first) {
  // With a buffer bound, GL takes the attribute pointer as a byte offset: with the default 20-byte
  // ImDrawVert, vertex 1000 starts at 20000.
  const size_t base = static_cast<size_t>(first) * sizeof(ImDrawVert);
  auto at = [&](size_t field) { return reinterpret_cast<void*>(base + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
}

}  // namespace

bool UIGLRenderer::Init() {
  if (program_.valid()) return true;
  std::string error;
  // Built before any buffer, so a failure returns with none created.
  if (!program_.Build("UI shader", kVertex, kFragment, error)) {
    Log::Error(error);
    return false;
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this binding and the enabled attributes, so it has to be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  PointAttributes(0);
  glBindVertexArray(0);
  generation_ = ++g_generation;
  return true;
}

void UIGLRenderer::Shutdown() {
  if (!program_.valid()) return;
  program_.Release();
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ebo_);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  vao_ = vbo_ = ebo_ = fontTexture_ = 0;
}

void UIGLRenderer::UploadFont(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
  // Lists recorded before this call hold the old id and glyph coordinates, and must be built again
  // before Draw.
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  fontTexture_ = MakeTexture(w, h, pixels);
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
  // The pixels are on the GPU now; the atlas bakes them again when it is rebuilt (new glyphs).
  atlas.ClearTexData();
}

unsigned UIGLRenderer::SpriteTexture(Texture& s) {
  const unsigned tex = s.nativeHandle();
  // An image without a GL texture falls back to the atlas, which Draw samples as coverage.
  return tex ? tex : fontTexture_;
}

void UIGLRenderer::Draw(const std::vector<ImDrawList*>& lists, int width, int height) {
  if (!program_.valid() || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Source alpha is weighted by one so the target's alpha adds up as coverage: 0.5 drawn over 0
  // stores 0.5, not 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  program_.Use();
  const float L = 0, R = static_cast<float>(width), T = 0, B = static_cast<float>(height);
  Matrix4 proj(0.0f);
  // Maps pixels from the top-left to clip space. At 800x600, x 0..800 becomes -1..1 and y 0..600
  // becomes 1..-1.
  proj[0][0] = 2.0f / (R - L);
  proj[1][1] = 2.0f / (T - B);
  proj[2][2] = -1.0f;
  proj[3] = Vector4((R + L) / (L - R), (T + B) / (B - T), 0.0f, 1.0f);
  program_.Set("uProj", proj);
  program_.Set("uTex", 0);
  // Matches neither mode, so the first drawn command sets the uniform and later ones only on a
  // change.
  int alphaOnly = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  for (const ImDrawList* list : lists) {
    if (!list || list->CmdBuffer.Size == 0) continue;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    unsigned pointedAt = 0;
    // The previous list may have left the attributes at a later vertex.
    PointAttributes(0);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float x0 = std::max(cmd.ClipRect.x, 0.0f), y0 = std::max(cmd.ClipRect.y, 0.0f);
      const float x1 = std::min(cmd.ClipRect.z, R), y1 = std::min(cmd.ClipRect.w, B);
      if (x1 <= x0 || y1 <= y0) continue;
      // Scissor boxes count from the bottom: at height 600, a clip from y 100 to 200 starts at 400
      // and is 100 high. Empty boxes were skipped above, as a negative size is a GL error.
      glScissor(static_cast<int>(x0), static_cast<int>(B - y1), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
      const GLuint tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
      glBindTexture(GL_TEXTURE_2D, tex);
      if (const int a = tex == fontTexture_ ? 1 : 0; a != alphaOnly) {
        alphaOnly = a;
        program_.Set("uAlphaOnly", a);
      }
      if (cmd.VtxOffset != pointedAt) {
        pointedAt = cmd.VtxOffset;
        PointAttributes(pointedAt);
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
    }
  }
  glBindVertexArray(0);
  // Blending stays on and the depth, cull and stencil tests stay off, so a later pass has to set
  // what it needs.
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
}

}  // namespace engine
