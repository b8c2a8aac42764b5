// The sun's shadow map: an orthographic depth view of the shadow casters around the part of the
// world in front of the camera.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/light.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer_impl.h"

namespace engine {

void Renderer::Impl::ShadowPass(FrameView& v, const QualityPreset& quality, RendererStats& stats) {
  v.shadows = v.light && v.light->shadows && quality.shadows && !casters.empty() && v.camera;
  v.lightViewProj = Matrix4(1.0f);
  if (!v.shadows) return;
  const float r = std::max(quality.shadowDistance * 0.5f, 1.0f);
  const Vector3 centre = v.camPos + v.camForward * r;
  const Vector3 up = std::abs(v.lightDir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const Matrix4 lightView = glm::lookAtLH(Vector3(0.0f), v.lightDir, up);
  Vector3 c = Vector3(lightView * Vector4(centre, 1.0f));
  // Snap to whole texels so the shadow edges do not crawl as the camera moves.
  const float texel = 2.0f * r / static_cast<float>(quality.shadowResolution);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  const Matrix4 lightProj = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - 250.0f, c.z + 2.0f * r);
  v.lightViewProj = lightProj * lightView;
  shadowMap.Ensure(quality.shadowResolution, quality.shadowResolution, 0, true, true);
  shadowMap.Bind();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glDisable(GL_CULL_FACE);
  shadow.Use();
  shadow.Set("uLightViewProj", v.lightViewProj);
  DrawBatches(casters, false, false, stats, stats.shadowDrawCalls);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine
