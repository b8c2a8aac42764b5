#pragma once
// Inside the renderer (only render/*.cpp include this): its GPU objects, the draw lists of a
// frame and one function per pass. Renderer::RenderFrame runs the passes in order; each pass
// leaves the GL state as it documents (blend, depth, cull), so the next one starts from known
// ground.
#include <deque>
#include <string>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/render/gl_program.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class PostProcessProfile;
struct QualityPreset;

// Colours in data are sRGB; lighting runs in linear space.
inline Vector3 ToLinear(const Color& c) {
  return glm::pow(glm::max(Vector3(c), Vector3(0.0f)), Vector3(2.2f));
}

// An offscreen framebuffer with a colour texture, a depth texture, or both.
struct RenderTarget {
  unsigned fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  unsigned format = 0;  // colour internal format; 0: none
  bool hasDepth = false;

  void Release();
  // (Re)creates at a size when anything differs; `depthCompare` makes the depth texture a
  // shadow-map sampler (linear compare).
  void Ensure(int width, int height, unsigned internalFormat, bool withDepth, bool depthCompare = false);
  // Binds the framebuffer and sets the viewport to its size.
  void Bind() const;
};

struct DrawItem {
  const Material* material;
  const Mesh* mesh;
  Matrix4 model;
  float distance;
};

// Everything a frame is drawn from, worked out once before the passes.
struct FrameView {
  int width = 0, height = 0;
  Camera* camera = nullptr;
  PostProcessProfile* profile = nullptr;
  Matrix4 view{1.0f}, proj{1.0f}, viewProj{1.0f}, invViewProj{1.0f};
  // The held weapon: objects on this layer (-1: none) are drawn with their own projection.
  int heldLayer = -1;
  Matrix4 heldViewProj{1.0f};
  Vector3 camPos{0.0f}, camRight{1, 0, 0}, camUp{0, 1, 0}, camForward{0, 0, 1};
  Light* light = nullptr;
  Vector3 lightDir{0.0f};
  bool shadows = false;  // the shadow map was drawn this frame
  Matrix4 lightViewProj{1.0f};
};

struct OverlayEntry {
  int token;
  int order;
  Renderer::Overlay fn;
};

struct Renderer::Impl {
  unsigned generation = 0;
  bool ready = false;
  bool failed = false;
  GlProgram lit, shadow, sky, particle, line, ao, aoBlur, aoApply, motionBlur, bloomPrefilter, bloomDown, bloomUp, final;
  unsigned emptyVao = 0;
  unsigned instanceVbo = 0;
  size_t instanceCapacity = 0;
  unsigned particleVao = 0, particleQuadVbo = 0, particleInstanceVbo = 0;
  unsigned lineVao = 0, lineVbo = 0;
  unsigned whiteTexture = 0;
  unsigned repeatSampler = 0;  // materials tile their images; the images themselves clamp
  // finalTarget has the drawable's size; the scene's targets the render scale's (scaledFinal: the
  // finished 3D picture at that size, stretched into finalTarget when the two differ).
  RenderTarget scene, blurred, aoTarget, aoBlurTarget, finalTarget, scaledFinal, shadowMap;
  double lastFrameSeconds = -1.0;
  RenderTarget bloom[4];
  // Colour formats of the lit scene, blur and bloom targets and of the AO targets: half-float where
  // the context can draw to it, 8-bit otherwise (render_resources.cpp).
  unsigned hdrFormat = 0, aoFormat = 0;
  std::vector<Vector3> aoKernel;
  Matrix4 prevViewProj{1.0f};
  const Camera* prevCamera = nullptr;
  bool hasPrev = false;
  std::vector<OverlayEntry> overlays;
  int nextOverlay = 1;
  std::vector<DrawItem> opaque, transparent, casters;  // the world
  std::vector<DrawItem> heldOpaque, heldTransparent;  // the held weapon
  // This frame's see-through copies of the materials of objects fading near the camera.
  std::deque<Material> fadedMaterials;
  std::vector<Matrix4> instanceData;
  std::vector<float> streamData;  // particle and line vertices of the pass being drawn
  bool haveFrame = false;

  // render_resources.cpp
  bool Init(std::string& error);
  void Release();
  void UploadMesh(const Mesh& m);

  // render_queue.cpp: gathering, culling and batched drawing of mesh renderers.
  FrameView MakeView(int width, int height) const;
  void GatherRenderers(const FrameView& v, RendererStats& stats);
  void DrawBatches(const std::vector<DrawItem>& items, bool byMaterial, bool setMaterial, RendererStats& stats,
                   int& counter);
  void SetMaterial(const Material& m);
  // One full-screen triangle with the bound program.
  void Fullscreen(RendererStats& stats);

  // The passes, in frame order.
  void ShadowPass(FrameView& v, const QualityPreset& quality, RendererStats& stats);  // shadow_pass.cpp
  void SkyPass(const FrameView& v, RendererStats& stats);                              // scene_pass.cpp
  // Binds the lit program with the frame's light, shadow map and fog, seen through `viewProj`.
  void BeginLit(const FrameView& v, const Matrix4& viewProj, const QualityPreset& quality);
  void OpaquePass(const std::vector<DrawItem>& items, RendererStats& stats);
  void TransparentPass(const std::vector<DrawItem>& items, RendererStats& stats);
  // effects_pass.cpp: the particle systems and lines of the world (`held` false) or of the held
  // weapon (`held` true).
  void ParticlePass(const FrameView& v, const Matrix4& viewProj, bool held, RendererStats& stats);
  void LinePass(const FrameView& v, const Matrix4& viewProj, bool held, RendererStats& stats);
  // post_passes.cpp: each returns whether it drew; the colour the next pass reads is chosen by
  // RenderFrame. Ambient occlusion is multiplied into the scene's colour.
  bool AmbientOcclusionPass(const FrameView& v, const QualityPreset& quality, RendererStats& stats);
  bool MotionBlurPass(const FrameView& v, const QualityPreset& quality, RendererStats& stats);
  bool BloomPass(const FrameView& v, const QualityPreset& quality, unsigned colorSource, RendererStats& stats);
  // held_weapon_pass.cpp: over the finished world in `target`, with its depth cleared.
  void HeldWeaponPass(const FrameView& v, const QualityPreset& quality, RenderTarget& target, RendererStats& stats);
  bool HasHeldWeapon(const FrameView& v) const;
  void FinalPass(const FrameView& v, unsigned colorSource, bool bloomOn, RenderTarget& target, RendererStats& stats);
  void OverlayPass(int width, int height);  // renderer.cpp: the UI hand-off, at the drawable's size
};

}  // namespace engine
