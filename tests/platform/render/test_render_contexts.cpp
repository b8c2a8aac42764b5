// The renderer in the contexts a phone or a browser gives: OpenGL ES 3.0 (WebGL 2 is ES 3.0), and
// a device that cannot draw into half-float targets.
#include <epoxy/gl.h>

#include "render_fixture.h"

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace engine::testing {
namespace {

class RenderContexts : public RenderTest {
 protected:
  void TearDown() override {
    if (overlay_) Renderer::Get().RemoveOverlay(overlay_);  // the UI drawn over every later picture otherwise
    Renderer::allowFloatTargets = true;
    UISystem::Shutdown();
    Renderer::Get().ReleaseGpuResources();
    Window::Get().Close();  // the next test opens the context it needs
    RenderTest::TearDown();
  }
  // A lit, shadowed cube on a floor through the Level profile (bloom, AO, motion blur, grading),
  // and a UI panel drawn over the finished picture in the top-left corner.
  void BuildScene() {
    UniformSky(0.3f);
    std::string error;
    AddCamera({0, 4, -6}, {30, 0, 0}, PostProcessProfile::Load("postprocess/Level.json", error));
    AddLight({60, 20, 0});
    AddMesh({0, 0, 0}, {20, 0.2f, 20}, MakeMaterial({0.6f, 0.6f, 0.6f, 1}));
    AddMesh({0, 1, 0}, Vector3(1.5f), MakeMaterial({0.9f, 0.3f, 0.1f, 1}));
    Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel");
    panel->transform()->SetParent(canvas->transform(), false);
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {300, 300};  // reference units: a 160x120 picture shows about 25 x 25 pixels
    panel->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    overlay_ = Renderer::Get().AddOverlay([](int w, int h) { UISystem::Render(w, h); }, 100);
  }
  Image RenderScene() {
    QualitySettings::SetQualityLevel(5);
    return Render();
  }
  int overlay_ = 0;
};

TEST_F(RenderContexts, OpenGlEsContextDrawsTheSamePicture) {
  BuildScene();
  const Image desktop = RenderScene();
  ASSERT_EQ(Renderer::Get().sceneFormat(), static_cast<unsigned>(GL_RGBA16F));

  Renderer::Get().ReleaseGpuResources();
  UISystem::Shutdown();
  Window::Get().Close();
  WindowOptions o;
  o.width = kW;
  o.height = kH;
  o.hidden = true;
  o.gles = true;
  std::string error;
  ASSERT_TRUE(Window::Get().Open(o, error)) << error;
  ASSERT_TRUE(Window::Get().isGles());
  const Image es = RenderScene();  // every program built as GLSL ES 3.00
  ASSERT_EQ(es.px.size(), desktop.px.size());
  EXPECT_LT(es.Difference(desktop) / static_cast<double>(es.px.size()), 2.0) << "mean difference per channel";
  auto [x, y] = PixelOf({0, 1, 0});
  EXPECT_GT(es.At(x, y)[0], es.At(x, y)[2] + 40) << "the orange cube is in the picture";
  EXPECT_GT(es.At(5, 5)[1], 200) << "the UI panel is drawn over it";
  EXPECT_LT(es.At(5, 5)[0], 60);
}

TEST_F(RenderContexts, WithoutFloatTargetsTheSceneIsDrawnInEightBitColour) {
  BuildScene();
  const Image hdr = RenderScene();
  Renderer::Get().ReleaseGpuResources();
  Renderer::allowFloatTargets = false;
  const Image ldr = RenderScene();
  EXPECT_EQ(Renderer::Get().sceneFormat(), static_cast<unsigned>(GL_RGBA8));
  // The same picture up to the precision (and highlights) 8-bit targets lose.
  EXPECT_LT(ldr.Difference(hdr) / static_cast<double>(ldr.px.size()), 6.0) << "mean difference per channel";
  auto [x, y] = PixelOf({0, 1, 0});
  EXPECT_GT(ldr.At(x, y)[0], ldr.At(x, y)[2] + 40);
  EXPECT_GT(ldr.At(5, 5)[1], 200);
}

}  // namespace
}  // namespace engine::testing

namespace {

// The null back end draws nothing even with a context at hand: no frame, no picture to read or
// save, and no draw call counted; the GL one then draws again.
using NullRenderTest = engine::testing::RenderTest;

TEST_F(NullRenderTest, TheNullBackEndDrawsNothingAndTheGlOneDrawsAgain) {
  using namespace engine;
  AddCamera(Vector3(0, 0, -5));
  AddLight(Vector3(50, -30, 0));
  Renderer& r = Renderer::Get();
  r.SelectBackend(RenderBackend::Null);
  EXPECT_FALSE(r.RenderFrame(kW, kH));
  EXPECT_EQ(r.stats().drawCalls, 0);
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  EXPECT_FALSE(r.ReadPixels(px, w, h));
  std::string error;
  EXPECT_FALSE(r.SaveScreenshot(::testing::TempDir() + "/null.png", error));
  EXPECT_NE(error.find("without a window"), std::string::npos) << error;
  r.SelectBackend(RenderBackend::Gl);
  EXPECT_TRUE(r.RenderFrame(kW, kH));
  EXPECT_TRUE(r.ReadPixels(px, w, h));
  EXPECT_EQ(w, kW);
}

}  // namespace
