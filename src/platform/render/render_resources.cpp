// The renderer's GPU objects: programs, vertex arrays, buffers, and mesh uploads. They belong to
// one GL context; a new context (Window::contextGeneration) makes them all stale.
#include "platform/render/gl.h"

#include <cstddef>
#include <random>

#include "platform/render/mesh.h"
#include "platform/render/render_shaders.h"
#include "platform/core/log.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/window.h"

namespace engine {

namespace {

// Whether a half-float colour texture can be drawn to. OpenGL 3.3 always can; OpenGL ES 3.0 and
// WebGL 2 only with EXT_color_buffer_float (or EXT_color_buffer_half_float).
bool FloatTargetsRenderable() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }  // an older error is not this probe's
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 4, 4, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const bool ok = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  return ok;
}

}  // namespace

bool Renderer::Impl::Init(std::string& error) {
  struct P {
    GlProgram* prog;
    const shaders::Source* src;
  } progs[] = {{&lit, &shaders::kLit},
               {&shadow, &shaders::kShadow},
               {&sky, &shaders::kSky},
               {&particle, &shaders::kParticle},
               {&line, &shaders::kLine},
               {&ao, &shaders::kAmbientOcclusion},
               {&aoBlur, &shaders::kAmbientOcclusionBlur},
               {&aoApply, &shaders::kAmbientOcclusionApply},
               {&motionBlur, &shaders::kMotionBlur},
               {&bloomPrefilter, &shaders::kBloomPrefilter},
               {&bloomDown, &shaders::kBloomDown},
               {&bloomUp, &shaders::kBloomUp},
               {&final, &shaders::kFinal}};
  // The programs are built in the current context's dialect (GLSL ES 3.00 on OpenGL ES and WebGL 2).
  for (auto& p : progs)
    if (!p.prog->Build(p.src->name, p.src->vertex, p.src->fragment, error)) return false;

  // Without half-float targets the scene is drawn in 8-bit colour, and the AO's depth channel
  // saturates, so its blur is no longer stopped at edges.
  const bool floatTargets = Renderer::allowFloatTargets && FloatTargetsRenderable();
  hdrFormat = floatTargets ? GL_RGBA16F : GL_RGBA8;
  aoFormat = floatTargets ? GL_RG16F : GL_RGBA8;
  if (!floatTargets)
    Log::Info("Renderer: half-float render targets are not available; the scene is drawn in 8-bit colour");

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  instanceCapacity = 0;

  // Particles: a unit quad as a strip plus per-particle (position, size) and colour.
  const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenVertexArrays(1, &particleVao);
  glBindVertexArray(particleVao);
  glGenBuffers(1, &particleQuadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &particleInstanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &lineVao);
  glBindVertexArray(lineVao);
  glGenBuffers(1, &lineVbo);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  glBindVertexArray(0);

  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenSamplers(1, &repeatSampler);
  glSamplerParameteri(repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // Ambient-occlusion samples: a hemisphere around +Z, denser near the centre.
  std::minstd_rand rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  aoKernel.clear();
  for (int i = 0; i < 12; ++i) {
    Vector3 s(u(rng) * 2.0f - 1.0f, u(rng) * 2.0f - 1.0f, u(rng) * 0.9f + 0.1f);
    aoKernel.push_back(Normalized(s) * (0.25f + 0.75f * (static_cast<float>(i) + u(rng)) / 12.0f));
  }
  generation = Window::contextGeneration();
  ready = true;
  return true;
}

void Renderer::Impl::Release() {
  if (!ready) return;
  GlProgram* programs[] = {&lit, &shadow, &sky, &particle, &line, &ao, &aoBlur, &aoApply, &motionBlur, &bloomPrefilter, &bloomDown,
                           &bloomUp, &final};
  RenderTarget* targets[] = {&scene, &blurred, &aoTarget, &aoBlurTarget, &finalTarget, &scaledFinal, &shadowMap,
                             &bloom[0], &bloom[1], &bloom[2], &bloom[3]};
  // Only delete when the context these names belong to is still the current one.
  if (generation == Window::contextGeneration() && Window::Get().isOpen()) {
    for (GlProgram* p : programs) p->Release();
    GLuint vaos[] = {emptyVao, particleVao, lineVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {instanceVbo, particleQuadVbo, particleInstanceVbo, lineVbo};
    glDeleteBuffers(4, bufs);
    glDeleteTextures(1, &whiteTexture);
    glDeleteSamplers(1, &repeatSampler);
    for (RenderTarget* t : targets) t->Release();
  } else {
    for (GlProgram* p : programs) p->Forget();  // names of a lost context: forget them
  }
  for (RenderTarget* t : targets) *t = RenderTarget();
  emptyVao = instanceVbo = particleVao = particleQuadVbo = particleInstanceVbo = lineVao = lineVbo = whiteTexture = repeatSampler = 0;
  instanceCapacity = 0;
  ready = false;
  hasPrev = false;
  haveFrame = false;
}

// Makes the mesh's GPU copy current and returns at once when context and version both match. A
// changed version deletes the old objects and builds new ones. After a context change nothing is
// deleted, because the old names could now belong to other objects.
void Renderer::Impl::UploadMesh(const Mesh& m) {
  auto& g = m.gpu;
  if (g.vao && g.generation == Window::contextGeneration() && g.version == m.version()) return;
  if (g.vao && g.generation == Window::contextGeneration()) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glGenBuffers(1, &g.ebo);
  // The vertex array records this binding, so it must be made while g.vao is bound. That is why
  // DrawBatches can draw indexed triangles after binding the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  // The per-instance model matrix (locations 3-6) is pointed at the instance buffer per batch.
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  // Unbound so that a later index-buffer binding cannot alter this mesh's vertex array.
  glBindVertexArray(0);
  g.generation = Window::contextGeneration();
  // The early return compares against this, so an edit to vertices or indices reaches the GPU only
  // if version() changes with it.
  g.version = m.version();
}

}  // namespace engine
