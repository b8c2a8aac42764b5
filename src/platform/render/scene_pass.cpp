// The main view's world: the sky behind everything, then opaque and transparent mesh batches,
// lit by the sun (with its shadow map), the ambient hemisphere and fog.
#include <epoxy/gl.h>

#include "platform/render/light.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer_impl.h"

namespace engine {

// Leaves depth test and writes off, culling off.
void Renderer::Impl::SkyPass(const FrameView& v, RendererStats& stats) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  sky.Use();
  sky.Set("uInvViewProj", v.invViewProj);
  sky.Set("uCameraPos", v.camPos);
  sky.Set("uTop", ToLinear(RenderSettings::skyTop));
  sky.Set("uHorizon", ToLinear(RenderSettings::skyHorizon));
  sky.Set("uBottom", ToLinear(RenderSettings::skyBottom));
  sky.Set("uSun", RenderSettings::sun && v.light ? 1 : 0);
  sky.Set("uSunDir", -v.lightDir);
  sky.Set("uSunColor", v.light ? ToLinear(v.light->color) * v.light->intensity : Vector3(0.0f));
  Fullscreen(stats);
  stats.postDrawCalls--;  // the sky counts as scene drawing
}

// Leaves the lit program bound, depth test on (LEQUAL) with writes, culling on.
void Renderer::Impl::BeginLit(const FrameView& v, const Matrix4& viewProj, const QualityPreset& quality) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  lit.Use();
  lit.Set("uViewProj", viewProj);
  lit.Set("uLightViewProj", v.lightViewProj);
  lit.Set("uTexture", 0);
  lit.Set("uShadowMap", 1);
  lit.Set("uLightDir", v.lightDir);
  lit.Set("uLightColor", v.light ? ToLinear(v.light->color) * v.light->intensity : Vector3(0.0f));
  lit.Set("uAmbientSky", ToLinear(RenderSettings::ambientSky) * RenderSettings::ambientIntensity);
  lit.Set("uAmbientGround", ToLinear(RenderSettings::ambientGround) * RenderSettings::ambientIntensity);
  lit.Set("uCameraPos", v.camPos);
  lit.Set("uFog", RenderSettings::fog ? 1 : 0);
  lit.Set("uFogColor", ToLinear(RenderSettings::fogColor));
  lit.Set("uFogRange", Vector2(RenderSettings::fogStart, RenderSettings::fogEnd));
  lit.Set("uShadows", v.shadows ? 1 : 0);
  lit.Set("uShadowTexel", 1.0f / static_cast<float>(quality.shadowResolution));
  lit.Set("uShadowStrength", v.light ? Mathf::Clamp01(v.light->shadowStrength) : 0.0f);
  // A shadow sampler must still see a depth texture: the unused map is bound when there is one.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap.depth);
  glActiveTexture(GL_TEXTURE0);
}

// With the lit program bound (BeginLit).
void Renderer::Impl::OpaquePass(const std::vector<DrawItem>& items, RendererStats& stats) {
  DrawBatches(items, true, true, stats, stats.geometryDrawCalls);
}

// With the lit program bound; back to front, both faces. Leaves culling off and blending as the
// last material set it.
void Renderer::Impl::TransparentPass(const std::vector<DrawItem>& items, RendererStats& stats) {
  glDisable(GL_CULL_FACE);
  DrawBatches(items, true, true, stats, stats.geometryDrawCalls);
}

}  // namespace engine
