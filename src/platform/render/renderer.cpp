#include "platform/render/renderer.h"

#include "platform/render/gl.h"
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_shaders.h"
#include "platform/render/window.h"

namespace engine {

namespace {

Vector3 ToLinear(const Color& c) { return glm::pow(glm::max(Vector3(c), Vector3(0.0f)), Vector3(2.2f)); }

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  GLenum format = 0;
  bool hasDepth = false;

  void Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteTextures(1, &depth);
    fbo = color = depth = 0;
    w = h = 0;
  }
  // (Re)creates at a size; colour `internal` (0: none), depth texture if `withDepth`.
  void Ensure(int width, int height, GLenum internal, bool withDepth, bool depthCompare = false) {
    if (fbo && w == width && h == height && format == internal && hasDepth == withDepth) return;
    Release();
    w = width;
    h = height;
    format = internal;
    hasDepth = withDepth;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (internal) {
      glGenTextures(1, &color);
      glBindTexture(GL_TEXTURE_2D, color);
      GLenum fmt = internal == GL_R8 ? GL_RED : GL_RGBA;
      GLenum type = internal == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
      glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, fmt, type, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    } else {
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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      }
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    }
  }
  void Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
  }
};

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

struct Plane {
  Vector3 n;
  float d;
};

struct DrawItem {
  const Material* material;
  const Mesh* mesh;
  Matrix4 model;
  float distance;
};

struct OverlayEntry {
  int token;
  int order;
  Renderer::Overlay fn;
};

Material& DefaultMaterial() {
  static Material m = [] {
    Material d;
    d.name = "default";
    d.color = {0.62f, 0.63f, 0.65f, 1.0f};
    return d;
  }();
  return m;
}

}  // namespace

struct Renderer::Impl {
  unsigned generation = 0;
  bool ready = false;
  bool failed = false;
  GlProgram lit, shadow, sky, particle, line, ao, motionBlur, bloomPrefilter, bloomDown, bloomUp, final;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint particleVao = 0, particleQuadVbo = 0, particleInstanceVbo = 0;
  GLuint lineVao = 0, lineVbo = 0;
  GLuint whiteTexture = 0;
  Target scene, blurred, aoTarget, finalTarget, shadowMap;
  Target bloom[4];
  GLenum hdrFormat = GL_RGBA16F;  // the scene and bloom targets; RGBA8 where float targets cannot be drawn to
  std::vector<Vector3> aoKernel;
  Matrix4 prevViewProj{1.0f};
  const Camera* prevCamera = nullptr;
  bool hasPrev = false;
  std::vector<OverlayEntry> overlays;
  int nextOverlay = 1;
  std::vector<DrawItem> opaque, transparent, casters;
  std::vector<Matrix4> instanceData;
  bool haveFrame = false;

  bool Init(std::string& error);
  void Release();
  void UploadMesh(const Mesh& m);
  void DrawBatches(const std::vector<DrawItem>& items, bool byMaterial, const GlProgram& prog, bool setMaterial,
                   RendererStats& stats, int& counter);
  void SetMaterial(const Material& m);
  void Fullscreen(RendererStats& stats) {
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.postDrawCalls;
    ++stats.triangles;
  }
};

Renderer& Renderer::Get() {
  static Renderer r;
  return r;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::string RendererStats::ToString() const {
  return "draw calls " + std::to_string(drawCalls) + " (shadow " + std::to_string(shadowDrawCalls) + ", geometry " +
         std::to_string(geometryDrawCalls) + ", post " + std::to_string(postDrawCalls) + "), triangles " +
         std::to_string(triangles) + ", renderers " + std::to_string(visibleRenderers) + " drawn / " +
         std::to_string(culledRenderers) + " culled, particles " + std::to_string(particles) + ", lines " +
         std::to_string(lines);
}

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
               {&motionBlur, &shaders::kMotionBlur},
               {&bloomPrefilter, &shaders::kBloomPrefilter},
               {&bloomDown, &shaders::kBloomDown},
               {&bloomUp, &shaders::kBloomUp},
               {&final, &shaders::kFinal}};
  // The programs are built in the current context's dialect (GLSL ES 3.00 on OpenGL ES and WebGL 2).
  for (auto& p : progs)
    if (!p.prog->Build(p.src->name, p.src->vertex, p.src->fragment, error)) return false;

  hdrFormat = Renderer::allowFloatTargets && FloatTargetsRenderable() ? GL_RGBA16F : GL_RGBA8;
  if (hdrFormat != GL_RGBA16F)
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
  // Only delete when the context these names belong to is still the current one.
  if (generation == Window::contextGeneration() && Window::Get().isOpen()) {
    for (GlProgram* p : {&lit, &shadow, &sky, &particle, &line, &ao, &motionBlur, &bloomPrefilter, &bloomDown, &bloomUp, &final})
      p->Release();
    GLuint vaos[] = {emptyVao, particleVao, lineVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {instanceVbo, particleQuadVbo, particleInstanceVbo, lineVbo};
    glDeleteBuffers(4, bufs);
    glDeleteTextures(1, &whiteTexture);
    for (Target* t : {&scene, &blurred, &aoTarget, &finalTarget, &shadowMap, &bloom[0], &bloom[1], &bloom[2], &bloom[3]})
      t->Release();
  } else {
    for (GlProgram* p : {&lit, &shadow, &sky, &particle, &line, &ao, &motionBlur, &bloomPrefilter, &bloomDown, &bloomUp, &final})
      p->Forget();  // names of a lost context: forget them
  }
  for (Target* t : {&scene, &blurred, &aoTarget, &finalTarget, &shadowMap, &bloom[0], &bloom[1], &bloom[2], &bloom[3]})
    *t = Target();
  emptyVao = instanceVbo = particleVao = particleQuadVbo = particleInstanceVbo = lineVao = lineVbo = whiteTexture = 0;
  instanceCapacity = 0;
  ready = false;
  hasPrev = false;
  haveFrame = false;
}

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  glBindVertexArray(0);
  g.generation = Window::contextGeneration();
  g.version = m.version();
}

void Renderer::Impl::SetMaterial(const Material& m) {
  lit.Set("uColor", Vector4(ToLinear(m.color), m.color.w));
  lit.Set("uEmission", ToLinear(m.emission) * m.emissionIntensity);
  lit.Set("uUnlit", m.unlit ? 1 : 0);
  lit.Set("uGrid", m.grid && !m.texture ? 1 : 0);
  lit.Set("uGridSize", m.gridSize);
  lit.Set("uSpecular", m.specular);
  lit.Set("uTiling", m.tiling);
  glActiveTexture(GL_TEXTURE0);
  GLuint tex = m.texture ? m.texture->nativeHandle() : 0;
  glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
  lit.Set("uHasTexture", tex ? 1 : 0);
  const BlendMode b = m.effectiveBlend();
  if (b == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (b == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Draws consecutive runs of the same (material, mesh) — or mesh only — as one instanced call.
// Items must already be ordered so that runs are consecutive.
void Renderer::Impl::DrawBatches(const std::vector<DrawItem>& items, bool byMaterial, const GlProgram& prog,
                                 bool setMaterial, RendererStats& stats, int& counter) {
  if (items.empty()) return;
  instanceData.clear();
  instanceData.reserve(items.size());
  for (const auto& it : items) instanceData.push_back(it.model);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t bytes = instanceData.size() * sizeof(Matrix4);
  if (bytes > instanceCapacity) {
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData.data());
  const Material* currentMaterial = nullptr;
  (void)prog;
  size_t i = 0;
  while (i < items.size()) {
    size_t j = i + 1;
    while (j < items.size() && items[j].mesh == items[i].mesh && (!byMaterial || items[j].material == items[i].material)) ++j;
    const Mesh& mesh = *items[i].mesh;
    if (setMaterial && items[i].material != currentMaterial) {
      currentMaterial = items[i].material;
      SetMaterial(*currentMaterial);
    }
    UploadMesh(mesh);
    glBindVertexArray(mesh.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                            reinterpret_cast<void*>(i * sizeof(Matrix4) + c * sizeof(Vector4)));
    const GLsizei n = static_cast<GLsizei>(j - i);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, n);
    ++stats.drawCalls;
    ++counter;
    stats.triangles += static_cast<long long>(mesh.triangleCount()) * n;
    i = j;
  }
  glBindVertexArray(0);
}

bool Renderer::RenderFrame(int width, int height) {
  Impl& s = *impl_;
  stats_ = RendererStats{};
  Window& window = Window::Get();
  if (!window.isOpen()) return false;
  if (s.ready && s.generation != Window::contextGeneration()) s.Release();
  if (!s.ready) {
    if (s.failed) return false;
    std::string error;
    if (!s.Init(error)) {
      s.failed = true;
      Log::Error("Renderer: " + error);
      return false;
    }
  }
  if (width <= 0 || height <= 0) {
    width = window.width();
    height = window.height();
  }
  Screen::SetSize(width, height);
  const QualityPreset& quality = QualitySettings::current();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);

  s.scene.Ensure(width, height, s.hdrFormat, true);
  s.finalTarget.Ensure(width, height, GL_RGBA8, false);

  Camera* cam = Camera::main();
  PostProcessProfile* profile = cam ? cam->postProcessProfile.get() : nullptr;
  Matrix4 view(1.0f), proj(1.0f);
  Vector3 camPos(0.0f), camRight(1, 0, 0), camUp(0, 1, 0), camForward(0, 0, 1);
  if (cam) {
    view = cam->worldToCameraMatrix();
    proj = cam->projectionMatrix(aspect);
    camPos = cam->transform()->position();
    const Quaternion r = cam->transform()->rotation();
    camRight = r * Vector3(1, 0, 0);
    camUp = r * Vector3(0, 1, 0);
    camForward = r * Vector3(0, 0, 1);
  } else {
    proj = glm::perspectiveLH_NO(60.0f * kDeg2Rad, aspect, 0.3f, 1000.0f);
  }
  const Matrix4 viewProj = proj * view;
  const Matrix4 invViewProj = glm::inverse(viewProj);

  // Gather and cull the mesh renderers.
  s.opaque.clear();
  s.transparent.clear();
  s.casters.clear();
  Plane planes[6];
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    Vector4 p;
    for (int c = 0; c < 4; ++c) p[c] = viewProj[c][3] + sign * viewProj[c][row];
    const float len = glm::length(Vector3(p));
    planes[i] = {Vector3(p) / len, p.w / len};
  }
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->mesh || r->mesh->indices.empty()) continue;
    const Material* mat = r->material ? r->material.get() : &DefaultMaterial();
    const Matrix4 model = r->transform()->localToWorldMatrix();
    const Vector3 centre = Vector3(model * Vector4(r->mesh->boundsCenter(), 1.0f));
    const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
    const float radius = r->mesh->boundsRadius() * scale;
    DrawItem item{mat, r->mesh.get(), model, glm::length(centre - camPos)};
    if (r->castShadows && mat->castShadows && !mat->isTransparent()) s.casters.push_back(item);
    bool visible = true;
    for (const Plane& p : planes)
      if (glm::dot(p.n, centre) + p.d < -radius) {
        visible = false;
        break;
      }
    if (!visible) {
      ++stats_.culledRenderers;
      continue;
    }
    ++stats_.visibleRenderers;
    (mat->isTransparent() ? s.transparent : s.opaque).push_back(item);
  }
  std::sort(s.opaque.begin(), s.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
  });
  std::stable_sort(s.transparent.begin(), s.transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  std::sort(s.casters.begin(), s.casters.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Faces are wound with (b - a) x (c - a) outward; in our left-handed space that appears
  // clockwise on screen.
  glFrontFace(GL_CW);

  // Shadow map.
  Light* light = Light::main();
  const Vector3 lightDir = light ? light->direction() : Normalized(Vector3(0.3f, -1.0f, 0.4f));
  const bool shadows = light && light->shadows && quality.shadows && !s.casters.empty() && cam;
  Matrix4 lightViewProj(1.0f);
  if (shadows) {
    const float r = std::max(quality.shadowDistance * 0.5f, 1.0f);
    const Vector3 centre = camPos + camForward * r;
    const Vector3 up = std::abs(lightDir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Matrix4 lightView = glm::lookAtLH(Vector3(0.0f), lightDir, up);
    Vector3 c = Vector3(lightView * Vector4(centre, 1.0f));
    // Snap to whole texels so the shadow edges do not crawl as the camera moves.
    const float texel = 2.0f * r / static_cast<float>(quality.shadowResolution);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const Matrix4 lightProj = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - 250.0f, c.z + 2.0f * r);
    lightViewProj = lightProj * lightView;
    s.shadowMap.Ensure(quality.shadowResolution, quality.shadowResolution, 0, true, true);
    s.shadowMap.Bind();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glDisable(GL_CULL_FACE);
    s.shadow.Use();
    s.shadow.Set("uLightViewProj", lightViewProj);
    s.DrawBatches(s.casters, false, s.shadow, false, stats_, stats_.shadowDrawCalls);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  }

  // Main view.
  s.scene.Bind();
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);

  // Sky first, behind everything.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  s.sky.Use();
  s.sky.Set("uInvViewProj", invViewProj);
  s.sky.Set("uCameraPos", camPos);
  s.sky.Set("uTop", ToLinear(RenderSettings::skyTop));
  s.sky.Set("uHorizon", ToLinear(RenderSettings::skyHorizon));
  s.sky.Set("uBottom", ToLinear(RenderSettings::skyBottom));
  s.sky.Set("uSun", RenderSettings::sun && light ? 1 : 0);
  s.sky.Set("uSunDir", -lightDir);
  s.sky.Set("uSunColor", light ? ToLinear(light->color) * light->intensity : Vector3(0.0f));
  s.Fullscreen(stats_);
  stats_.postDrawCalls--;  // the sky counts as scene drawing

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  s.lit.Use();
  s.lit.Set("uViewProj", viewProj);
  s.lit.Set("uLightViewProj", lightViewProj);
  s.lit.Set("uTexture", 0);
  s.lit.Set("uShadowMap", 1);
  s.lit.Set("uLightDir", lightDir);
  s.lit.Set("uLightColor", light ? ToLinear(light->color) * light->intensity : Vector3(0.0f));
  s.lit.Set("uAmbientSky", ToLinear(RenderSettings::ambientSky) * RenderSettings::ambientIntensity);
  s.lit.Set("uAmbientGround", ToLinear(RenderSettings::ambientGround) * RenderSettings::ambientIntensity);
  s.lit.Set("uCameraPos", camPos);
  s.lit.Set("uFog", RenderSettings::fog ? 1 : 0);
  s.lit.Set("uFogColor", ToLinear(RenderSettings::fogColor));
  s.lit.Set("uFogRange", Vector2(RenderSettings::fogStart, RenderSettings::fogEnd));
  s.lit.Set("uShadows", shadows ? 1 : 0);
  s.lit.Set("uShadowTexel", 1.0f / static_cast<float>(quality.shadowResolution));
  s.lit.Set("uShadowStrength", light ? Mathf::Clamp01(light->shadowStrength) : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? s.shadowMap.depth : 0);
  if (!shadows) {
    // A shadow sampler must still see a depth texture; bind the unused map if there is one.
    if (s.shadowMap.depth) glBindTexture(GL_TEXTURE_2D, s.shadowMap.depth);
  }
  glActiveTexture(GL_TEXTURE0);
  s.DrawBatches(s.opaque, true, s.lit, true, stats_, stats_.geometryDrawCalls);
  glDisable(GL_CULL_FACE);
  s.DrawBatches(s.transparent, true, s.lit, true, stats_, stats_.geometryDrawCalls);

  // Particles, camera-facing.
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  s.particle.Use();
  s.particle.Set("uViewProj", viewProj);
  s.particle.Set("uCamRight", camRight);
  s.particle.Set("uCamUp", camUp);
  s.particle.Set("uTexture", 0);
  std::vector<float> pdata;
  for (ParticleSystem* ps : ParticleSystem::All()) {
    if (ps->particles().empty()) continue;
    pdata.clear();
    for (const auto& p : ps->particles()) {
      const float t = Mathf::Clamp01(p.age / p.lifetime);
      const Vector3 c = ToLinear(p.color);
      const float alpha = p.color.w * (ps->fadeOut ? 1.0f - t : 1.0f);
      const float size = p.size * Mathf::LerpUnclamped(1.0f, ps->endSize, t);
      pdata.insert(pdata.end(), {p.position.x, p.position.y, p.position.z, size, c.x, c.y, c.z, alpha});
    }
    const Material* m = ps->material.get();
    const BlendMode b = m ? m->effectiveBlend() : BlendMode::Alpha;
    if (b == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLuint tex = m && m->texture ? m->texture->nativeHandle() : 0;
    glBindTexture(GL_TEXTURE_2D, tex ? tex : s.whiteTexture);
    s.particle.Set("uHasTexture", tex ? 1 : 0);
    s.particle.Set("uTint", m ? Vector4(ToLinear(m->color), m->color.w) : Vector4(1.0f));
    glBindVertexArray(s.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pdata.size() * sizeof(float)), pdata.data(), GL_STREAM_DRAW);
    const GLsizei n = static_cast<GLsizei>(ps->particles().size());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++stats_.drawCalls;
    ++stats_.geometryDrawCalls;
    stats_.triangles += 2LL * n;
    stats_.particles += n;
  }

  // Lines: camera-facing ribbons, all in one buffer.
  std::vector<float> ldata;
  for (LineRenderer* lr : LineRenderer::All()) {
    const std::vector<Vector3> pts = lr->WorldPositions();
    if (pts.size() < 2) continue;
    ++stats_.lines;
    const size_t n = pts.size();
    std::vector<Vector3> left(n), right(n);
    std::vector<Vector4> cols(n);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      const Vector3 tangent = Normalized(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]);
      Vector3 side = Normalized(glm::cross(tangent, camPos - pts[i]));
      if (side == Vector3(0.0f)) side = camRight;
      const float w = Mathf::LerpUnclamped(lr->startWidth, lr->endWidth, t) * lr->widthMultiplier * 0.5f;
      left[i] = pts[i] - side * w;
      right[i] = pts[i] + side * w;
      const Color c = glm::mix(lr->startColor, lr->endColor, t);
      cols[i] = Vector4(ToLinear(c), c.w);
    }
    auto push = [&](const Vector3& p, const Vector4& c) { ldata.insert(ldata.end(), {p.x, p.y, p.z, c.x, c.y, c.z, c.w}); };
    for (size_t i = 0; i + 1 < n; ++i) {
      push(left[i], cols[i]);
      push(right[i], cols[i]);
      push(right[i + 1], cols[i + 1]);
      push(left[i], cols[i]);
      push(right[i + 1], cols[i + 1]);
      push(left[i + 1], cols[i + 1]);
    }
  }
  if (!ldata.empty()) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.line.Use();
    s.line.Set("uViewProj", viewProj);
    glBindVertexArray(s.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ldata.size() * sizeof(float)), ldata.data(), GL_STREAM_DRAW);
    const GLsizei verts = static_cast<GLsizei>(ldata.size() / 7);
    glDrawArrays(GL_TRIANGLES, 0, verts);
    ++stats_.drawCalls;
    ++stats_.geometryDrawCalls;
    stats_.triangles += verts / 3;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // Post-processing.
  GLuint colorSource = s.scene.color;
  const bool aoOn = profile && profile->ambientOcclusion.enabled && quality.ambientOcclusion && cam;
  const bool blurOn = profile && profile->motionBlur.enabled && quality.motionBlur && cam && s.hasPrev && s.prevCamera == cam &&
                      profile->motionBlur.intensity > 0.0f;
  const bool bloomOn = profile && profile->bloom.enabled && quality.bloom;
  if (aoOn) {
    s.aoTarget.Ensure(std::max(1, width / 2), std::max(1, height / 2), GL_R8, false);
    s.aoTarget.Bind();
    s.ao.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.scene.depth);
    s.ao.Set("uDepth", 0);
    s.ao.Set("uProj", proj);
    s.ao.Set("uInvProj", glm::inverse(proj));
    glUniform3fv(s.ao.Location("uKernel"), 12, &s.aoKernel[0].x);
    s.ao.Set("uRadius", std::max(profile->ambientOcclusion.radius, 0.01f));
    s.ao.Set("uIntensity", std::max(profile->ambientOcclusion.intensity, 0.0f));
    s.ao.Set("uTexel", Vector2(1.0f / width, 1.0f / height) * 2.0f);
    s.Fullscreen(stats_);
  }
  if (blurOn) {
    s.blurred.Ensure(width, height, s.hdrFormat, false);
    s.blurred.Bind();
    s.motionBlur.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.scene.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.scene.depth);
    s.motionBlur.Set("uColor", 0);
    s.motionBlur.Set("uDepth", 1);
    s.motionBlur.Set("uInvViewProj", invViewProj);
    s.motionBlur.Set("uPrevViewProj", s.prevViewProj);
    s.motionBlur.Set("uIntensity", profile->motionBlur.intensity);
    s.motionBlur.Set("uSamples", std::clamp(profile->motionBlur.sampleCount, 2, 32));
    s.motionBlur.Set("uTexel", Vector2(1.0f / width, 1.0f / height));
    s.Fullscreen(stats_);
    colorSource = s.blurred.color;
  }
  if (bloomOn) {
    int bw = width, bh = height;
    for (auto& b : s.bloom) {
      bw = std::max(1, bw / 2);
      bh = std::max(1, bh / 2);
      b.Ensure(bw, bh, s.hdrFormat, false);
    }
    glActiveTexture(GL_TEXTURE0);
    s.bloom[0].Bind();
    s.bloomPrefilter.Use();
    glBindTexture(GL_TEXTURE_2D, colorSource);
    s.bloomPrefilter.Set("uSource", 0);
    s.bloomPrefilter.Set("uTexel", Vector2(1.0f / width, 1.0f / height));
    s.bloomPrefilter.Set("uThreshold", std::max(profile->bloom.threshold, 0.0f));
    s.Fullscreen(stats_);
    s.bloomDown.Use();
    s.bloomDown.Set("uSource", 0);
    for (int i = 1; i < 4; ++i) {
      s.bloom[i].Bind();
      glBindTexture(GL_TEXTURE_2D, s.bloom[i - 1].color);
      s.bloomDown.Set("uTexel", Vector2(1.0f / s.bloom[i - 1].w, 1.0f / s.bloom[i - 1].h));
      s.Fullscreen(stats_);
    }
    s.bloomUp.Use();
    s.bloomUp.Set("uSource", 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = 3; i > 0; --i) {
      s.bloom[i - 1].Bind();
      glBindTexture(GL_TEXTURE_2D, s.bloom[i].color);
      s.bloomUp.Set("uTexel", Vector2(1.0f / s.bloom[i].w, 1.0f / s.bloom[i].h));
      s.Fullscreen(stats_);
    }
    glDisable(GL_BLEND);
  }

  s.finalTarget.Bind();
  s.final.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colorSource);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloomOn ? s.bloom[0].color : s.whiteTexture);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, aoOn ? s.aoTarget.color : s.whiteTexture);
  glActiveTexture(GL_TEXTURE0);
  s.final.Set("uScene", 0);
  s.final.Set("uBloom", 1);
  s.final.Set("uAO", 2);
  s.final.Set("uAOOn", aoOn ? 1 : 0);
  s.final.Set("uAOTexel", aoOn ? Vector2(1.0f / s.aoTarget.w, 1.0f / s.aoTarget.h) : Vector2(0.0f));
  s.final.Set("uBloomOn", bloomOn ? 1 : 0);
  s.final.Set("uBloomIntensity", bloomOn ? profile->bloom.intensity : 0.0f);
  const bool lens = profile && profile->lensDistortion.enabled && profile->lensDistortion.intensity != 0.0f;
  s.final.Set("uLens", lens ? 1 : 0);
  s.final.Set("uLensK", lens ? profile->lensDistortion.intensity * 0.01f * 0.8f : 0.0f);
  s.final.Set("uLensScale", lens ? std::max(profile->lensDistortion.scale, 0.01f) : 1.0f);
  const bool chroma = profile && profile->chromaticAberration.enabled && profile->chromaticAberration.intensity > 0.0f;
  s.final.Set("uChroma", chroma ? 1 : 0);
  s.final.Set("uChromaAmount", chroma ? std::min(profile->chromaticAberration.intensity, 4.0f) * 0.06f : 0.0f);
  const bool grading = profile && profile->colorGrading.enabled;
  s.final.Set("uGrading", grading ? 1 : 0);
  if (grading) {
    const auto& g = profile->colorGrading;
    s.final.Set("uSaturation", Mathf::Clamp(g.saturation, -100.0f, 100.0f));
    s.final.Set("uContrast", Mathf::Clamp(g.contrast, -100.0f, 100.0f));
    s.final.Set("uExposure", g.postExposure);
    s.final.Set("uFilter", ToLinear(g.colorFilter));
  }
  const bool vignette = profile && profile->vignette.enabled && profile->vignette.intensity > 0.0f;
  s.final.Set("uVignette", vignette ? 1 : 0);
  if (vignette) {
    s.final.Set("uVigIntensity", Mathf::Clamp01(profile->vignette.intensity));
    s.final.Set("uVigSmooth", Mathf::Clamp01(profile->vignette.smoothness));
    s.final.Set("uVigColor", Vector3(profile->vignette.color));
  }
  s.Fullscreen(stats_);

  // Overlays (UI) on top of the finished picture.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  std::vector<OverlayEntry> overlays = s.overlays;
  for (auto& o : overlays) {
    s.finalTarget.Bind();
    o.fn(width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  s.prevViewProj = viewProj;
  s.prevCamera = cam;
  s.hasPrev = cam != nullptr;
  s.haveFrame = true;
  return true;
}

void Renderer::Present() {
  Impl& s = *impl_;
  Window& window = Window::Get();
  if (!window.isOpen() || !s.haveFrame) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, window.width(), window.height());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, s.finalTarget.w, s.finalTarget.h, 0, 0, window.width(), window.height(), GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window.SwapBuffers();
}

void Renderer::WaitForGpu() const {
  if (Window::Get().isOpen()) glFinish();
}

bool Renderer::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
  const Impl& s = *impl_;
  if (!Window::Get().isOpen() || !s.haveFrame || s.generation != Window::contextGeneration()) return false;
  width = s.finalTarget.w;
  height = s.finalTarget.h;
  std::vector<unsigned char> raw(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[y * row], &raw[(height - 1 - y) * row], row);
  return true;
}

bool Renderer::SaveScreenshot(const std::string& file, std::string& error) const {
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) {
    error = "no frame has been rendered";
    return false;
  }
  if (!stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4)) {
    error = "cannot write \"" + file + "\"";
    return false;
  }
  return true;
}

int Renderer::AddOverlay(Overlay overlay, int order) {
  Impl& s = *impl_;
  OverlayEntry e{s.nextOverlay++, order, std::move(overlay)};
  auto pos = std::upper_bound(s.overlays.begin(), s.overlays.end(), order,
                              [](int o, const OverlayEntry& x) { return o < x.order; });
  s.overlays.insert(pos, std::move(e));
  return s.nextOverlay - 1;
}

void Renderer::RemoveOverlay(int token) {
  auto& v = impl_->overlays;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const OverlayEntry& e) { return e.token == token; }), v.end());
}

void Renderer::AttachToWorld() {
  if (hookId_) return;
  World::Hooks h;
  h.endFrame = [this] {
    if (!Window::Get().isOpen()) return;
    if (RenderFrame()) Present();
  };
  hookId_ = World::Get().AddHooks(h);
}

void Renderer::DetachFromWorld() {
  if (hookId_) World::Get().RemoveHooks(hookId_);
  hookId_ = 0;
}

void Renderer::ReleaseGpuResources() {
  impl_->Release();
  impl_->failed = false;
}

unsigned Renderer::sceneFormat() const { return impl_->ready ? impl_->hdrFormat : 0; }

}  // namespace engine
