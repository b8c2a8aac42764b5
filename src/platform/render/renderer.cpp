/*
 * Draws a frame as a fixed sequence of passes over state shared in Impl, then hands the picture to
 * the window, to memory or to a PNG. RenderFrame sets up the GPU objects if needed, draws and
 * post-processes the world at the scene size, and lets overlays draw at the full size. Present and
 * ReadPixels do nothing until it has set haveFrame, and both work from finalTarget, whose fbo is 0
 * when the picture went straight into the window. AttachToWorld has the world's end-of-frame hook
 * run RenderFrame, then Present.
 */
#include "platform/render/renderer.h"

#include "platform/core/global_reset.h"
#include "platform/render/gl.h"
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_scale.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/window.h"

namespace engine {

Renderer& Renderer::Get() {
  static Renderer r;
  return r;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete: unique_ptr cannot delete the type that the header only
// declares.
Renderer::~Renderer() = default;

// The bracketed counts need not add up to the total, since SkyPass takes its draw back out of the
// post count.
std::string RendererStats::ToString() const {
  return "draw calls " + std::to_string(drawCalls) + " (shadow " + std::to_string(shadowDrawCalls) + ", geometry " +
         std::to_string(geometryDrawCalls) + ", post " + std::to_string(postDrawCalls) + "), triangles " +
         std::to_string(triangles) + ", renderers " + std::to_string(visibleRenderers) + " drawn / " +
         std::to_string(culledRenderers) + " culled, particles " + std::to_string(particles) + ", lines " +
         std::to_string(lines);
}

bool Renderer::RenderFrame(int width, int height) {
  Impl& s = *impl_;
  stats_ = RendererStats{};
  if (backend_ == RenderBackend::Null) return false;
  Window& window = Window::Get();
  if (!window.isOpen()) return false;
  // GL object names mean nothing in another context, so a changed generation drops them before
  // anything is drawn.
  if (s.ready && s.generation != Window::contextGeneration()) s.Release();
  if (!s.ready) {
    // A failed Init is remembered, so it is neither retried nor logged each frame;
    // ReleaseGpuResources clears the flag.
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
  // The scene's size: the render scale's cap and dynamic scale, fed the time since the last frame.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The negative start value marks the first frame, which reports 0 seconds instead of a huge
  // step.
  const double frameSeconds = s.lastFrameSeconds < 0.0 ? 0.0 : now - s.lastFrameSeconds;
  s.lastFrameSeconds = now;
  // The window's point width only describes a picture as wide as the window; any other width
  // passes 0.
  const int points = window.pointWidth() > 0 && width == window.width() ? window.pointWidth() : 0;
  int sceneW = width, sceneH = height;
  RenderScale::Frame(adaptScale_, frameSeconds, width, height, points, sceneW, sceneH);
  stats_.sceneWidth = sceneW;
  stats_.sceneHeight = sceneH;
  s.scene.Ensure(sceneW, sceneH, s.hdrFormat, true);
  if (drawToWindow && width == window.width() && height == window.height()) {
    // Present and ReadPixels take fbo 0 to mean the window, so an offscreen picture left from
    // earlier frames must go first.
    if (s.finalTarget.fbo) s.finalTarget.Release();
    s.finalTarget.w = width;  // framebuffer 0: the window's own
    s.finalTarget.h = height;
  } else {
    s.finalTarget.Ensure(width, height, GL_RGBA8, false);
  }

  // The projection is built from the full size, then the passes get the scene size, so rounding in
  // the render scale cannot distort the aspect.
  FrameView view = s.MakeView(width, height);  // the full picture's aspect
  view.width = sceneW;
  view.height = sceneH;
  s.GatherRenderers(view, stats_);

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Faces are wound with (b - a) x (c - a) outward; in our left-handed space that appears
  // clockwise on screen.
  glFrontFace(GL_CW);
  // Must run before BeginLit, which reads the shadows flag and lightViewProj that this pass writes
  // into the view.
  s.ShadowPass(view, quality, stats_);

  // The world, into the scene target.
  s.scene.Bind();
  // glClear obeys the depth mask, and ShadowPass can return early without setting it, so writes
  // are enabled here first.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  s.SkyPass(view, stats_);
  s.BeginLit(view, view.viewProj, quality);
  s.OpaquePass(s.opaque, stats_);
  s.TransparentPass(s.transparent, stats_);
  s.ParticlePass(view, view.viewProj, false, stats_);
  s.LinePass(view, view.viewProj, false, stats_);
  glBindVertexArray(0);
  // A sampler object left on unit 0 would override the filtering and wrapping of whatever texture
  // is bound there next.
  glBindSampler(0, 0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // Post-processing of the world, then the held weapon over it, then the effects of the whole
  // picture into the final one.
  s.AmbientOcclusionPass(view, quality, stats_);
  // The weapon is drawn after the blur, into whichever target now holds the picture, so it is not
  // smeared but still feeds bloom.
  RenderTarget& current = s.MotionBlurPass(view, quality, stats_) ? s.blurred : s.scene;
  if (s.HasHeldWeapon(view)) s.HeldWeaponPass(view, quality, current, stats_);
  const unsigned colorSource = current.color;
  const bool bloomOn = s.BloomPass(view, quality, colorSource, stats_);
  if (sceneW == width && sceneH == height) {
    s.scaledFinal.Release();
    s.FinalPass(view, colorSource, bloomOn, s.finalTarget, stats_);
  } else {
    // Finished at the scene's size, then stretched (bilinear) to the full picture, under the UI.
    s.scaledFinal.Ensure(sceneW, sceneH, GL_RGBA8, false);
    s.FinalPass(view, colorSource, bloomOn, s.scaledFinal, stats_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scaledFinal.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.finalTarget.fbo);
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  s.OverlayPass(width, height);

  // Stored last, so every pass above still sees the previous frame's matrix and camera. Without a
  // camera, hasPrev turns false.
  s.prevViewProj = view.viewProj;
  s.prevCamera = view.camera;
  s.hasPrev = view.camera != nullptr;
  s.haveFrame = true;
  return true;
}

// Overlays (UI) on top of the finished picture.
void Renderer::Impl::OverlayPass(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // A copy: an overlay may add or remove overlays while drawing.
  const std::vector<OverlayEntry> list = overlays;
  for (const auto& o : list) {
    // Bound again for each overlay, since the one before may have changed the framebuffer or the
    // viewport.
    finalTarget.Bind();
    o.fn(width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Present() {
  if (backend_ == RenderBackend::Null) return;
  Impl& s = *impl_;
  Window& window = Window::Get();
  if (!window.isOpen() || !s.haveFrame) return;
  if (!s.finalTarget.fbo) {  // drawn straight into the window
    window.SwapBuffers();
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.finalTarget.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, window.width(), window.height());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Stretches when the sizes differ, for example a 1280x720 frame shown in a 1920x1080 window.
  glBlitFramebuffer(0, 0, s.finalTarget.w, s.finalTarget.h, 0, 0, window.width(), window.height(), GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window.SwapBuffers();
}

void Renderer::WaitForGpu() const {
  if (Window::Get().isOpen()) glFinish();
}

// Returns false, leaving the outputs untouched, if there is no frame or the context has changed
// since it was drawn, as the fbo name belongs to the old one.
bool Renderer::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
  if (backend_ == RenderBackend::Null) return false;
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
  // GL returns the bottom row first, so rows are copied in reverse: with height 3, output row 0
  // comes from raw row 2.
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[y * row], &raw[(height - 1 - y) * row], row);
  return true;
}

bool Renderer::SaveScreenshot(const std::string& file, std::string& error) const {
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  // Tested before ReadPixels, which would also fail here, so that the message names the real
  // cause.
  if (backend_ == RenderBackend::Null) {
    error = "nothing is drawn in a run without a window";
    return false;
  }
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
  // upper_bound places a new entry after those of equal order, so ties draw in the order they were
  // added: adding 0 to 0, 0, 5 inserts at index 2.
  auto pos = std::upper_bound(s.overlays.begin(), s.overlays.end(), order,
                              [](int o, const OverlayEntry& x) { return o < x.order; });
  s.overlays.insert(pos, std::move(e));
  return s.nextOverlay - 1;
}

// Removing an unknown token changes nothing.
void Renderer::RemoveOverlay(int token) {
  auto& v = impl_->overlays;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const OverlayEntry& e) { return e.token == token; }), v.end());
}

void Renderer::AttachToWorld() {
  // A nonzero id means the hook is already in place, so a second call cannot make each frame draw
  // twice.
  if (hookId_) return;
  World::Hooks h;
  h.endFrame = [this] {
    if (!Window::Get().isOpen()) return;
    // Raised only around this call, so direct RenderFrame calls, such as for a screenshot, do not
    // pass it on to RenderScale.
    adaptScale_ = true;  // the game's frames set the dynamic render scale
    const bool drawn = RenderFrame();
    adaptScale_ = false;
    if (drawn) Present();
  };
  hookId_ = World::Get().AddHooks(h);
}

void Renderer::DetachFromWorld() {
  if (hookId_) World::Get().RemoveHooks(hookId_);
  hookId_ = 0;
}

void Renderer::ReleaseGpuResources() {
  impl_->Release();
  // Lets the next RenderFrame try Init again after an earlier failure.
  impl_->failed = false;
}

unsigned Renderer::sceneFormat() const { return impl_->ready ? impl_->hdrFormat : 0; }

// Restores these two settings to their class defaults; overlays and the world hook are left as
// they are.
SB_GLOBAL_RESET(Renderer) {
  Renderer::allowFloatTargets = true;
  Renderer::Get().SelectBackend(RenderBackend::Gl);
}

}  // namespace engine
