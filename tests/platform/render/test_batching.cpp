// Draw calls are batched by material and mesh.
#include "render_fixture.h"

namespace engine::testing {
namespace {

using Batching = RenderTest;

TEST_F(Batching, TwoThousandObjectsWithTenMaterialsDrawInAtMostThirtyCalls) {
  auto profile = std::make_shared<PostProcessProfile>();
  profile->vignette.enabled = profile->colorGrading.enabled = profile->bloom.enabled = true;
  profile->ambientOcclusion.enabled = profile->motionBlur.enabled = true;
  profile->chromaticAberration.enabled = profile->lensDistortion.enabled = true;
  AddCamera({0, 30, -60}, {25, 0, 0}, profile);
  AddLight({50, -30, 0});
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 10; ++i) materials.push_back(MakeMaterial({0.1f * i, 0.5f, 1.0f - 0.1f * i, 1}));
  for (int i = 0; i < 2000; ++i)
    AddMesh({(i % 50) - 25.0f, 0.0f, (i / 50) * 1.5f}, Vector3(0.8f), materials[(i * 7) % 10]);
  Render();
  Render();  // the second frame also has motion blur (it needs a previous frame)
  const RendererStats& s = Renderer::Get().stats();
  EXPECT_EQ(s.visibleRenderers, 2000);
  EXPECT_EQ(s.geometryDrawCalls, 10) << s.ToString();
  EXPECT_EQ(s.shadowDrawCalls, 1) << s.ToString();
  EXPECT_LE(s.drawCalls, 30) << s.ToString();
  EXPECT_GE(s.triangles, 2LL * 2000 * 12) << "main view and shadow map";
}

TEST_F(Batching, DifferentMeshesAndTransparencySplitBatches) {
  AddCamera({0, 0, -10});
  auto opaque = MakeMaterial({1, 1, 1, 1});
  auto glass = MakeMaterial({1, 1, 1, 0.5f});
  glass->transparent = true;
  for (int i = 0; i < 5; ++i) {
    AddMesh({i - 2.0f, 1, 0}, Vector3(0.5f), opaque, PrimitiveType::Cube);
    AddMesh({i - 2.0f, 0, 0}, Vector3(0.5f), opaque, PrimitiveType::Sphere);
    AddMesh({i - 2.0f, -1, 0}, Vector3(0.5f), glass, PrimitiveType::Cube);
  }
  Render();
  const RendererStats& s = Renderer::Get().stats();
  // Two opaque batches; the transparent cubes are sorted back to front and merged into one run.
  EXPECT_EQ(s.geometryDrawCalls, 3) << s.ToString();
}

TEST_F(Batching, ObjectsOutsideTheViewAreCulled) {
  AddCamera({0, 0, 0});
  auto m = MakeMaterial({1, 1, 1, 1});
  AddMesh({0, 0, 10}, Vector3(1.0f), m);
  AddMesh({0, 0, -10}, Vector3(1.0f), m);    // behind
  AddMesh({500, 0, 10}, Vector3(1.0f), m);   // far to the side
  AddMesh({0, 0, -3}, Vector3(10.0f), m);    // behind, but big enough to reach into view
  Render();
  EXPECT_EQ(Renderer::Get().stats().visibleRenderers, 2);
  EXPECT_EQ(Renderer::Get().stats().culledRenderers, 2);
}

}  // namespace
}  // namespace engine::testing
