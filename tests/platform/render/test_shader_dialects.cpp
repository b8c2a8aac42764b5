// Every renderer shader compiles and links as GLSL 3.30 core and as GLSL ES 3.00.
#include <gtest/gtest.h>

#include "platform/render/gl_program.h"
#include "platform/render/render_shaders.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace engine {
namespace {

class ShaderDialects : public ::testing::TestWithParam<ShaderDialect> {
 protected:
  void TearDown() override {
    Renderer::Get().ReleaseGpuResources();
    Window::Get().Close();  // the next test opens the context it needs
  }
};

TEST_P(ShaderDialects, AllProgramsBuild) {
  Renderer::Get().ReleaseGpuResources();
  Window::Get().Close();
  WindowOptions o;
  o.width = 64;
  o.height = 64;
  o.hidden = true;
  o.gles = GetParam() == ShaderDialect::Es300;
  std::string error;
  ASSERT_TRUE(Window::Get().Open(o, error)) << error;
  for (const auto& src : shaders::All()) {
    GlProgram p;
    EXPECT_TRUE(p.Build(src.name, src.vertex, src.fragment, error, GetParam())) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, ShaderDialects, ::testing::Values(ShaderDialect::Core330, ShaderDialect::Es300),
                         [](const auto& info) { return info.param == ShaderDialect::Core330 ? "Core330" : "Es300"; });

}  // namespace
}  // namespace engine
