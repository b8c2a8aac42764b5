#pragma once
// Draws the active scene: shadow map, sky, batched meshes, particles and lines, then the
// camera's post-processing profile, then the overlays (UI) on top. Every frame ends in the
// renderer's own final picture, which the window shows and screenshots read back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RendererStats {
  int drawCalls = 0;          // every draw call of the frame, post-processing passes included
  int shadowDrawCalls = 0;    // of which in the shadow map
  int geometryDrawCalls = 0;  // of which mesh batches in the main view
  int postDrawCalls = 0;      // of which full-screen passes (sky, AO, bloom, blur, final)
  long long triangles = 0;    // triangles submitted (all passes)
  int visibleRenderers = 0;   // mesh renderers drawn in the main view
  int culledRenderers = 0;    // left out by the view frustum
  int particles = 0;
  int lines = 0;
  int sceneWidth = 0, sceneHeight = 0;  // the 3D scene's pixels (render scale); the UI draws at the full size
  std::string ToString() const;
};

// What draws: OpenGL, or nothing at all (headless runs: no context, no GPU object, every call
// answers as a renderer that has drawn nothing). Chosen once, when the program starts.
enum class RenderBackend { Gl, Null };

class Renderer {
 public:
  static Renderer& Get();

  void SelectBackend(RenderBackend backend) { backend_ = backend; }
  RenderBackend backend() const { return backend_; }

  // Renders one frame at width x height (0: the window's drawable size) from Camera::main().
  // Needs a current GL context (Window::Open). False (with a log line once) when there is none.
  bool RenderFrame(int width = 0, int height = 0);
  // Copies the last frame to the window and swaps buffers.
  void Present();
  // Blocks until the GPU has finished every command sent so far (benchmarks).
  void WaitForGpu() const;

  // The last frame as RGBA8, top row first.
  bool ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;
  // Writes the last frame as a PNG file.
  bool SaveScreenshot(const std::string& file, std::string& error) const;

  // Overlays draw after post-processing into the final picture (its framebuffer is bound and
  // the viewport set to width x height). Lower `order` draws first. Returns a token.
  using Overlay = std::function<void(int width, int height)>;
  int AddOverlay(Overlay overlay, int order = 0);
  void RemoveOverlay(int token);

  const RendererStats& stats() const { return stats_; }
  // Whether the scene may be drawn into half-float targets where the context offers them (true);
  // false draws in 8-bit colour, as on a device without float render targets (tests). Read when
  // the renderer sets up in a context.
  static inline bool allowFloatTargets = true;
  // Whether the finished picture is drawn straight into the window's own framebuffer (the
  // browser: no full-size copy per frame; ReadPixels then reads the window) or into an offscreen
  // picture copied to the window at Present (the desktop: screenshots and tests read it).
#ifdef __EMSCRIPTEN__
  static inline bool drawToWindow = true;
#else
  static inline bool drawToWindow = false;
#endif
  // The scene targets' colour format in use (a GL enum: GL_RGBA16F or GL_RGBA8; 0 before the first frame).
  unsigned sceneFormat() const;

  // Renders and presents at the end of every World frame while a window is open.
  void AttachToWorld();
  void DetachFromWorld();
  // Frees every GPU object (before the context goes away).
  void ReleaseGpuResources();

  ~Renderer();

 private:
  Renderer();
  RenderBackend backend_ = RenderBackend::Gl;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RendererStats stats_;
  int hookId_ = 0;
  bool adaptScale_ = false;
  friend struct RendererAccess;
};

}  // namespace engine
