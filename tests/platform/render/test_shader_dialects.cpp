// Every renderer shader compiles and links as GLSL 3.30 core and as GLSL ES 3.00, and the
// renderer draws a whole frame on either kind of context.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_shaders.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace engine {
namespace {

// Runs its tests once in a desktop GL context and once in an OpenGL ES one. SetUp drops whatever
// context an earlier test left and opens a hidden 64 x 64 window of the kind the parameter names;
// the tests then build the renderer's shaders in it, or draw a frame and read it back. Both SetUp
// and TearDown release GPU resources before closing the window, since GL objects can be deleted
// only while their context exists.
class ShaderDialects : public ::testing::TestWithParam<ShaderDialect> {
 protected:
  void SetUp() override {
    Renderer::Get().ReleaseGpuResources();
    Window::Get().Close();
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.hidden = true;
    o.gles = GetParam() == ShaderDialect::Es300;
    std::string error;
    ASSERT_TRUE(Window::Get().Open(o, error)) << error;
  }
  void TearDown() override {
    World::Get().Shutdown();
    Renderer::Get().ReleaseGpuResources();
    Window::Get().Close();  // the next test opens the context it needs
  }
};

TEST_P(ShaderDialects, AllProgramsBuild) {
  // Checked first, because builds in a context of the other dialect would prove nothing about this
  // one.
  EXPECT_EQ(ContextShaderDialect(), GetParam());
  std::string error;
  for (const auto& src : shaders::All()) {
    GlProgram p;
    // EXPECT lets the loop go on, so one run reports all the shaders that fail.
    EXPECT_TRUE(p.Build(src.name, src.vertex, src.fragment, error, GetParam())) << error;
  }
}

TEST_P(ShaderDialects, TheRendererDrawsAFrameWithEveryPass) {
  World::Get().ResetToEmptyScene();
  QualitySettings::SetQualityLevel(5);
  auto profile = std::make_shared<PostProcessProfile>();
  profile->ambientOcclusion.enabled = profile->bloom.enabled = profile->vignette.enabled = true;
  GameObject* cam = GameObject::Create("Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0, 0, -3});
  cam->AddComponent<Camera>()->postProcessProfile = profile;
  GameObject* cube = GameObject::Create("Cube");
  auto* r = cube->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Primitive(PrimitiveType::Cube);
  r->material = std::make_shared<Material>();
  r->material->color = {1, 0, 0, 1};
  // Unlit, so the red does not depend on a light; the test adds none.
  r->material->unlit = true;
  ASSERT_TRUE(Renderer::Get().RenderFrame(64, 48));
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Renderer::Get().ReadPixels(px, w, h));
  // In a 64 x 48 picture the centre is byte (24 * 64 + 32) * 4 = 6272.
  const unsigned char* centre = &px[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[1], centre[0] / 2) << "red";
}

INSTANTIATE_TEST_SUITE_P(Render, ShaderDialects, ::testing::Values(ShaderDialect::Core330, ShaderDialect::Es300),
                         [](const auto& info) { return info.param == ShaderDialect::Core330 ? "Core330" : "Es300"; });

}  // namespace
}  // namespace engine
