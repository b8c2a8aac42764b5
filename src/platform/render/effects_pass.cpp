// Particles (camera-facing quads, one instanced draw per system) and lines (camera-facing
// ribbons, all in one draw), blended over the world without writing depth.
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer_impl.h"

namespace engine {

// Leaves blending on and depth writes off.
void Renderer::Impl::ParticlePass(const FrameView& v, const Matrix4& viewProj, bool held, RendererStats& stats) {
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  particle.Use();
  particle.Set("uViewProj", viewProj);
  particle.Set("uCamRight", v.camRight);
  particle.Set("uCamUp", v.camUp);
  particle.Set("uTexture", 0);
  glBindSampler(0, 0);  // a particle's image is not tiled
  for (ParticleSystem* ps : ParticleSystem::All()) {
    // An equal test on both sides: with held true only systems on the held layer pass, with held
    // false only the others, so the two calls split the systems with no overlap.
    if (ps->particles().empty() || (ps->gameObject()->layer() == v.heldLayer) != held) continue;
    streamData.clear();
    for (const auto& p : ps->particles()) {
      // Fraction of life used up, held to 0..1. At age 1.5 of a lifetime of 2, t is 0.75: fadeOut
      // leaves a quarter of the alpha, and an endSize of 0.5 gives 0.625 of the size.
      const float t = Mathf::Clamp01(p.age / p.lifetime);
      const Vector3 c = ToLinear(p.color);
      const float alpha = p.color.w * (ps->fadeOut ? 1.0f - t : 1.0f);
      const float size = p.size * Mathf::LerpUnclamped(1.0f, ps->endSize, t);
      const Vector3 pos = ps->WorldPosition(p);
      // Eight floats per instance: position, size, linear colour, alpha. The order has to agree
      // with the attributes set up in particleVao.
      streamData.insert(streamData.end(), {pos.x, pos.y, pos.z, size, c.x, c.y, c.z, alpha});
    }
    const Material* m = ps->material.get();
    const BlendMode b = m ? m->effectiveBlend() : BlendMode::Alpha;
    // Set for each system, as the one before may have used the other mode. Both scale the source
    // by its alpha, so fading out works for additive particles too.
    if (b == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLuint tex = m && m->texture ? m->texture->nativeHandle() : 0;
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
    particle.Set("uHasTexture", tex ? 1 : 0);
    particle.Set("uTint", m ? Vector4(ToLinear(m->color), m->color.w) : Vector4(1.0f));
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamData.size() * sizeof(float)), streamData.data(),
                 GL_STREAM_DRAW);
    const GLsizei n = static_cast<GLsizei>(ps->particles().size());
    // The strip's four vertices make two triangles per particle, hence 2 * n in the statistics.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++stats.drawCalls;
    ++stats.geometryDrawCalls;
    stats.triangles += 2LL * n;
    stats.particles += n;
  }
}

// Expects blending on and depth writes off (as the particle pass leaves them).
void Renderer::Impl::LinePass(const FrameView& v, const Matrix4& viewProj, bool held, RendererStats& stats) {
  // The buffer is shared with the particle pass, so its leftovers must go before the lines of
  // every renderer are gathered.
  streamData.clear();
  std::vector<Vector3> left, right;
  std::vector<Vector4> cols;
  for (LineRenderer* lr : LineRenderer::All()) {
    if ((lr->gameObject()->layer() == v.heldLayer) != held) continue;
    const std::vector<Vector3> pts = lr->WorldPositions();
    // One point spans no segment, and n - 1 below would divide by zero.
    if (pts.size() < 2) continue;
    ++stats.lines;
    const size_t n = pts.size();
    left.resize(n);
    right.resize(n);
    cols.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      // The direction runs from the previous point to the next, which smooths the corners; at
      // either end the missing neighbour is replaced by the point itself.
      const Vector3 tangent = Normalized(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]);
      Vector3 side = Normalized(glm::cross(tangent, v.camPos - pts[i]));
      // A line running straight towards the camera has a zero cross product and so no sideways
      // direction; the camera's right keeps the ribbon from collapsing.
      if (side == Vector3(0.0f)) side = v.camRight;
      // Half the width, as the edges lie on both sides of the point: widths 0.2 to 0.1 give 0.075
      // each way at the middle.
      const float w = Mathf::LerpUnclamped(lr->startWidth, lr->endWidth, t) * lr->widthMultiplier * 0.5f;
      left[i] = pts[i] - side * w;
      right[i] = pts[i] + side * w;
      const Color c = glm::mix(lr->startColor, lr->endColor, t);
      cols[i] = Vector4(ToLinear(c), c.w);
    }
    auto push = [&](const Vector3& p, const Vector4& c) {
      streamData.insert(streamData.end(), {p.x, p.y, p.z, c.x, c.y, c.z, c.w});
    };
    // Separate triangles rather than a strip, so that unconnected lines can share one draw. Three
    // points give two segments, 12 vertices and 4 triangles.
    for (size_t i = 0; i + 1 < n; ++i) {
      push(left[i], cols[i]);
      push(right[i], cols[i]);
      push(right[i + 1], cols[i + 1]);
      push(left[i], cols[i]);
      push(right[i + 1], cols[i + 1]);
      push(left[i + 1], cols[i + 1]);
    }
  }
  if (streamData.empty()) return;
  // The last particle system may have left additive blending set.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  line.Use();
  line.Set("uViewProj", viewProj);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamData.size() * sizeof(float)), streamData.data(),
               GL_STREAM_DRAW);
  // Seven floats per vertex: position, then colour with alpha.
  const GLsizei verts = static_cast<GLsizei>(streamData.size() / 7);
  glDrawArrays(GL_TRIANGLES, 0, verts);
  ++stats.drawCalls;
  ++stats.geometryDrawCalls;
  stats.triangles += verts / 3;
}

}  // namespace engine
