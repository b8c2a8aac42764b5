// The frame's view, the draw lists of mesh renderers (culled and sorted), and batched drawing:
// consecutive items with the same mesh (and material) become one instanced draw call.
#include "platform/render/gl.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer_impl.h"

namespace engine {

namespace {

// A point x is on the inner side when dot(n, x) + d >= 0; with n of unit length that sum is the
// distance in world units.
struct Plane {
  Vector3 n;
  float d;
};

// One shared instance, so renderers without a material all carry the same pointer and can fall
// into one batch.
const Material& DefaultMaterial() {
  static const Material m = [] {
    Material d;
    d.name = "default";
    d.color = {0.62f, 0.63f, 0.65f, 1.0f};
    return d;
  }();
  return m;
}

}  // namespace

// Takes the main camera's matrices, or a fixed 60 degree projection when there is none. The height
// must not be zero, since the aspect ratio divides by it.
FrameView Renderer::Impl::MakeView(int width, int height) const {
  FrameView v;
  v.width = width;
  v.height = height;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  v.camera = Camera::main();
  v.profile = v.camera ? v.camera->postProcessProfile.get() : nullptr;
  if (v.camera) {
    v.view = v.camera->worldToCameraMatrix();
    v.proj = v.camera->projectionMatrix(aspect);
    v.camPos = v.camera->transform()->position();
    const Quaternion r = v.camera->transform()->rotation();
    v.camRight = r * Vector3(1, 0, 0);
    v.camUp = r * Vector3(0, 1, 0);
    v.camForward = r * Vector3(0, 0, 1);
  } else {
    v.proj = glm::perspectiveLH_NO(60.0f * kDeg2Rad, aspect, 0.3f, 1000.0f);
  }
  v.viewProj = v.proj * v.view;
  v.invViewProj = glm::inverse(v.viewProj);
  v.heldLayer = Camera::HeldWeaponLayer();
  // The held weapon shares the camera's view but has its own projection; without a camera it falls
  // back to the ordinary one.
  v.heldViewProj = v.camera ? v.camera->heldWeaponProjectionMatrix(aspect) * v.view : v.viewProj;
  v.light = Light::main();
  v.lightDir = v.light ? v.light->direction() : Normalized(Vector3(0.3f, -1.0f, 0.4f));
  return v;
}

// Refills all five lists from scratch. The items keep raw mesh and material pointers, so they are
// good only while the renderers' meshes and materials live.
void Renderer::Impl::GatherRenderers(const FrameView& v, RendererStats& stats) {
  opaque.clear();
  transparent.clear();
  casters.clear();
  heldOpaque.clear();
  heldTransparent.clear();
  // The view frustum's planes (Gribb-Hartmann), normals inward.
  Plane planes[6];
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    Vector4 p;
    // glm indexes [column][row], so this adds or subtracts a row of the matrix to its last row.
    // Planes 0 and 1 are left and right, 2 and 3 bottom and top, 4 and 5 near and far.
    for (int c = 0; c < 4; ++c) p[c] = v.viewProj[c][3] + sign * v.viewProj[c][row];
    const float len = glm::length(Vector3(p));
    // Dividing by the normal's length turns the plane test into a true distance, comparable with a
    // radius.
    planes[i] = {Vector3(p) / len, p.w / len};
  }
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->mesh || r->mesh->indices.empty()) continue;
    const Material* mat = r->material ? r->material.get() : &DefaultMaterial();
    const Matrix4 model = r->transform()->localToWorldMatrix();
    const Vector3 centre = Vector3(model * Vector4(r->mesh->boundsCenter(), 1.0f));
    // The largest axis scale keeps the sphere around the whole mesh: scale (1, 3, 1) turns radius
    // 0.5 into 1.5.
    const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
    const float radius = r->mesh->boundsRadius() * scale;
    DrawItem item{mat, r->mesh.get(), model, glm::length(centre - v.camPos)};
    if (v.heldLayer >= 0 && r->gameObject()->layer() == v.heldLayer) {
      // The held weapon is not culled (it is at the camera) and casts no shadow into the world.
      ++stats.visibleRenderers;
      (mat->isTransparent() ? heldTransparent : heldOpaque).push_back(item);
      continue;
    }
    // Collected before culling, because an object outside the view can still throw its shadow into
    // it.
    if (r->castShadows && mat->castShadows && !mat->isTransparent()) casters.push_back(item);
    // Culled only when the sphere lies wholly behind one plane: with radius 1.5, a distance of -2
    // is out and -1 stays.
    bool visible = true;
    for (const Plane& p : planes)
      if (glm::dot(p.n, centre) + p.d < -radius) {
        visible = false;
        break;
      }
    if (!visible) {
      ++stats.culledRenderers;
      continue;
    }
    ++stats.visibleRenderers;
    (mat->isTransparent() ? transparent : opaque).push_back(item);
  }
  // Ordering by address has no meaning of its own; it just puts equal materials and meshes side by
  // side for DrawBatches.
  auto byMaterialAndMesh = [](const DrawItem& a, const DrawItem& b) {
    return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
  };
  auto backToFront = [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; };
  std::sort(opaque.begin(), opaque.end(), byMaterialAndMesh);
  std::sort(heldOpaque.begin(), heldOpaque.end(), byMaterialAndMesh);
  // Blending needs the farthest first. The stable sort keeps items at equal distance in gathering
  // order.
  std::stable_sort(transparent.begin(), transparent.end(), backToFront);
  std::stable_sort(heldTransparent.begin(), heldTransparent.end(), backToFront);
  // Materials are ignored here, so runs of one mesh are as long as possible when batching without
  // materials.
  std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
}

// Does not call lit.Use(), which is left to the caller. The blend and depth-mask state it sets
// stays in force after it returns.
void Renderer::Impl::SetMaterial(const Material& m) {
  // Only the colour is converted to linear; alpha passes through unchanged.
  lit.Set("uColor", Vector4(ToLinear(m.color), m.color.w));
  lit.Set("uEmission", ToLinear(m.emission) * m.emissionIntensity);
  lit.Set("uUnlit", m.unlit ? 1 : 0);
  // A texture switches off the grid, and the stripes below in the same way.
  lit.Set("uGrid", m.grid && !m.texture ? 1 : 0);
  lit.Set("uGridSize", m.gridSize);
  lit.Set("uStripes", m.stripes && !m.texture ? 1 : 0);
  lit.Set("uStripeWidth", m.stripeWidth);
  lit.Set("uStripeColor", ToLinear(m.stripeColor));
  lit.Set("uSpecular", m.specular);
  lit.Set("uTiling", m.tiling);
  glActiveTexture(GL_TEXTURE0);
  GLuint tex = m.texture ? m.texture->nativeHandle() : 0;
  glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
  // The sampler overrides the texture's own filtering and wrapping; 0 gives the white fallback its
  // own settings back.
  glBindSampler(0, tex ? repeatSampler : 0);
  lit.Set("uHasTexture", tex ? 1 : 0);
  const BlendMode b = m.effectiveBlend();
  if (b == BlendMode::Opaque) {
    // Both states are set in each branch, since the previous material may have left the opposite.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (b == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Items must already be ordered so that runs are consecutive.
void Renderer::Impl::DrawBatches(const std::vector<DrawItem>& items, bool byMaterial, bool setMaterial,
                                 RendererStats& stats, int& counter) {
  // Returns before touching any GL state, so an empty list leaves the bindings as they were.
  if (items.empty()) return;
  instanceData.clear();
  instanceData.reserve(items.size());
  // One matrix per item in list order, so a batch starting at item i finds its matrices from index
  // i on.
  for (const auto& it : items) instanceData.push_back(it.model);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t bytes = instanceData.size() * sizeof(Matrix4);
  if (bytes > instanceCapacity) {
    // At least doubles, so a slowly growing scene does not enlarge the buffer every frame. With
    // 4096 bytes held, 100 matrices of 64 bytes (6400) give 8192.
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Fresh storage of the same size spares the driver from waiting for draws that still read the
    // old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData.data());
  const Material* currentMaterial = nullptr;
  size_t i = 0;
  while (i < items.size()) {
    // Finds the end j of the run starting at i: meshes A, A, B give one draw of two instances and
    // one of a single instance.
    size_t j = i + 1;
    while (j < items.size() && items[j].mesh == items[i].mesh && (!byMaterial || items[j].material == items[i].material)) ++j;
    const Mesh& mesh = *items[i].mesh;
    if (setMaterial && items[i].material != currentMaterial) {
      currentMaterial = items[i].material;
      SetMaterial(*currentMaterial);
    }
    // Must precede the two binds below: an upload binds its own vertex buffer and leaves no vertex
    // array bound.
    UploadMesh(mesh);
    glBindVertexArray(mesh.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The byte offset selects the batch's first instance: item 3, column 1 starts at 3 * 64 + 16 =
    // 208. The mesh's vertex array remembers these pointers, so they are set again for each batch.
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
  // Keeps later buffer setup from altering the last mesh's vertex array.
  glBindVertexArray(0);
}

// Draws three vertices with no attributes, so the bound program's vertex shader must make the
// positions itself. The caller sets target, program, textures and blending first.
void Renderer::Impl::Fullscreen(RendererStats& stats) {
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.postDrawCalls;
  ++stats.triangles;
}

}  // namespace engine
