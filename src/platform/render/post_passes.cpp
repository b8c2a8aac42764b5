// Post-processing of the lit scene, each pass drawn only when the camera's profile enables it
// and the quality preset allows it: ambient occlusion and motion blur from the scene's depth,
// the bloom chain, then the final pass into the picture.
#include "platform/render/gl.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer_impl.h"

namespace engine {

// SSAO at half resolution into aoTarget, filtered by a depth-aware blur (across, then down, through
// aoBlurTarget), then multiplied into the scene's colour. Leaves blending off.
bool Renderer::Impl::AmbientOcclusionPass(const FrameView& v, const QualityPreset& quality, RendererStats& stats) {
  const PostProcessProfile* profile = v.profile;
  if (!(profile && profile->ambientOcclusion.enabled && quality.ambientOcclusion && v.camera)) return false;
  const int w = std::max(1, v.width / 2), h = std::max(1, v.height / 2);
  aoTarget.Ensure(w, h, aoFormat, false);
  aoBlurTarget.Ensure(w, h, aoFormat, false);
  aoTarget.Bind();
  ao.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.depth);
  ao.Set("uDepth", 0);
  ao.Set("uProj", v.proj);
  ao.Set("uInvProj", glm::inverse(v.proj));
  glUniform3fv(ao.Location("uKernel"), 12, &aoKernel[0].x);
  ao.Set("uRadius", std::max(profile->ambientOcclusion.radius, 0.01f));
  ao.Set("uIntensity", std::max(profile->ambientOcclusion.intensity, 0.0f));
  Fullscreen(stats);

  aoBlur.Use();
  aoBlur.Set("uAO", 0);
  const RenderTarget* passes[][2] = {{&aoTarget, &aoBlurTarget}, {&aoBlurTarget, &aoTarget}};
  for (int i = 0; i < 2; ++i) {
    passes[i][1]->Bind();
    glBindTexture(GL_TEXTURE_2D, passes[i][0]->color);
    glUniform2i(aoBlur.Location("uStep"), i == 0 ? 1 : 0, i == 0 ? 0 : 1);
    Fullscreen(stats);
  }

  scene.Bind();
  aoApply.Use();
  glBindTexture(GL_TEXTURE_2D, aoTarget.color);
  aoApply.Set("uAO", 0);
  aoApply.Set("uAOTexel", Vector2(1.0f / aoTarget.w, 1.0f / aoTarget.h));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);
  Fullscreen(stats);
  glDisable(GL_BLEND);
  return true;
}

// Smears the scene along each pixel's screen motion since the last frame into `blurred`.
bool Renderer::Impl::MotionBlurPass(const FrameView& v, const QualityPreset& quality, RendererStats& stats) {
  const PostProcessProfile* profile = v.profile;
  if (!(profile && profile->motionBlur.enabled && quality.motionBlur && v.camera && hasPrev && prevCamera == v.camera &&
        profile->motionBlur.intensity > 0.0f))
    return false;
  blurred.Ensure(v.width, v.height, hdrFormat, true);  // depth for the held weapon drawn over it
  blurred.Bind();
  motionBlur.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.color);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, scene.depth);
  motionBlur.Set("uColor", 0);
  motionBlur.Set("uDepth", 1);
  motionBlur.Set("uInvViewProj", v.invViewProj);
  motionBlur.Set("uPrevViewProj", prevViewProj);
  // The motion since the last frame spans this frame's real time; the smear spans the shutter's
  // share of a 60 fps frame, so it is as long at 20 fps as at 144 fps.
  const float frameTime = Time::unscaledDeltaTime;
  const float perFrame = frameTime > 0.0f ? (1.0f / 60.0f) / std::clamp(frameTime, 1e-3f, 1.0f) : 1.0f;
  motionBlur.Set("uIntensity", profile->motionBlur.intensity * perFrame);
  motionBlur.Set("uSamples", std::clamp(profile->motionBlur.sampleCount, 2, 32));
  motionBlur.Set("uMaxPixels", std::max(profile->motionBlur.maxLength, 0.0f));
  Fullscreen(stats);
  return true;
}

// Bright parts of `colorSource`, down a chain of four half-size targets and back up, summed
// into bloom[0].
bool Renderer::Impl::BloomPass(const FrameView& v, const QualityPreset& quality, unsigned colorSource,
                               RendererStats& stats) {
  const PostProcessProfile* profile = v.profile;
  if (!(profile && profile->bloom.enabled && quality.bloom)) return false;
  int bw = v.width, bh = v.height;
  for (auto& b : bloom) {
    bw = std::max(1, bw / 2);
    bh = std::max(1, bh / 2);
    b.Ensure(bw, bh, hdrFormat, false);
  }
  glActiveTexture(GL_TEXTURE0);
  bloom[0].Bind();
  bloomPrefilter.Use();
  glBindTexture(GL_TEXTURE_2D, colorSource);
  bloomPrefilter.Set("uSource", 0);
  bloomPrefilter.Set("uTexel", Vector2(1.0f / v.width, 1.0f / v.height));
  bloomPrefilter.Set("uThreshold", std::max(profile->bloom.threshold, 0.0f));
  Fullscreen(stats);
  bloomDown.Use();
  bloomDown.Set("uSource", 0);
  for (int i = 1; i < 4; ++i) {
    bloom[i].Bind();
    glBindTexture(GL_TEXTURE_2D, bloom[i - 1].color);
    bloomDown.Set("uTexel", Vector2(1.0f / bloom[i - 1].w, 1.0f / bloom[i - 1].h));
    Fullscreen(stats);
  }
  bloomUp.Use();
  bloomUp.Set("uSource", 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  for (int i = 3; i > 0; --i) {
    bloom[i - 1].Bind();
    glBindTexture(GL_TEXTURE_2D, bloom[i].color);
    bloomUp.Set("uTexel", Vector2(1.0f / bloom[i].w, 1.0f / bloom[i].h));
    Fullscreen(stats);
  }
  glDisable(GL_BLEND);
  return true;
}

// Lens distortion, chromatic aberration, the bloom composite, colour grading, vignette,
// back to sRGB, into finalTarget.
void Renderer::Impl::FinalPass(const FrameView& v, unsigned colorSource, bool bloomOn, RenderTarget& target,
                               RendererStats& stats) {
  const PostProcessProfile* profile = v.profile;
  target.Bind();
  final.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colorSource);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloomOn ? bloom[0].color : whiteTexture);
  glActiveTexture(GL_TEXTURE0);
  final.Set("uScene", 0);
  final.Set("uBloom", 1);
  final.Set("uBloomOn", bloomOn ? 1 : 0);
  final.Set("uBloomIntensity", bloomOn ? profile->bloom.intensity : 0.0f);
  const bool lens = profile && profile->lensDistortion.enabled && profile->lensDistortion.intensity != 0.0f;
  final.Set("uLens", lens ? 1 : 0);
  final.Set("uLensK", lens ? profile->lensDistortion.intensity * 0.01f * 0.8f : 0.0f);
  final.Set("uLensScale", lens ? std::max(profile->lensDistortion.scale, 0.01f) : 1.0f);
  const bool chroma = profile && profile->chromaticAberration.enabled && profile->chromaticAberration.intensity > 0.0f;
  final.Set("uChroma", chroma ? 1 : 0);
  final.Set("uChromaAmount", chroma ? std::min(profile->chromaticAberration.intensity, 4.0f) * 0.06f : 0.0f);
  const bool grading = profile && profile->colorGrading.enabled;
  final.Set("uGrading", grading ? 1 : 0);
  if (grading) {
    const auto& g = profile->colorGrading;
    final.Set("uSaturation", Mathf::Clamp(g.saturation, -100.0f, 100.0f));
    final.Set("uContrast", Mathf::Clamp(g.contrast, -100.0f, 100.0f));
    final.Set("uExposure", g.postExposure);
    final.Set("uFilter", ToLinear(g.colorFilter));
  }
  const bool vignette = profile && profile->vignette.enabled && profile->vignette.intensity > 0.0f;
  final.Set("uVignette", vignette ? 1 : 0);
  if (vignette) {
    final.Set("uVigIntensity", Mathf::Clamp01(profile->vignette.intensity));
    final.Set("uVigSmooth", Mathf::Clamp01(profile->vignette.smoothness));
    final.Set("uVigColor", Vector3(profile->vignette.color));
  }
  Fullscreen(stats);
}

}  // namespace engine
