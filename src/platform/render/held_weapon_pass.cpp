// The held weapon (objects on the "HeldWeapon" layer): drawn after the world has been finished
// (ambient occlusion and motion blur included, neither of which suits an object that moves with
// the camera), over it, with the depth buffer cleared, through the camera's held-weapon
// projection (its own near plane and field of view). A gun held against a wall is therefore
// never cut by it. It is lit as the world is, shadow map included, at its real place.
#include <epoxy/gl.h>

#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer_impl.h"

namespace engine {

bool Renderer::Impl::HasHeldWeapon(const FrameView& v) const {
  if (v.heldLayer < 0) return false;
  if (!heldOpaque.empty() || !heldTransparent.empty()) return true;
  for (const ParticleSystem* ps : ParticleSystem::All())
    if (!ps->particles().empty() && ps->gameObject()->layer() == v.heldLayer) return true;
  for (const LineRenderer* lr : LineRenderer::All())
    if (lr->gameObject()->layer() == v.heldLayer) return true;
  return false;
}

// `target` has a depth buffer. Leaves blending, depth test and culling off.
void Renderer::Impl::HeldWeaponPass(const FrameView& v, const QualityPreset& quality, RenderTarget& target,
                                    RendererStats& stats) {
  target.Bind();
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  BeginLit(v, v.heldViewProj, quality);
  OpaquePass(heldOpaque, stats);
  TransparentPass(heldTransparent, stats);
  ParticlePass(v, v.heldViewProj, true, stats);
  LinePass(v, v.heldViewProj, true, stats);
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

}  // namespace engine
