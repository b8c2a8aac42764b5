// Running into a real grunt: its parts near the camera fade out, so its body and sword never fill
// the picture (drawn on the offscreen GL driver).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "combat_world.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace game::testing {
namespace {

class CameraClearTest : public CombatWorld {
 protected:
  static constexpr int kW = 160, kH = 120;
  void SetUp() override {
    CombatWorld::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    ASSERT_TRUE(engine::Window::Get().Open(o, error)) << error;
    engine::RenderSettings::Reset();
    engine::RenderSettings::fog = false;
  }
  void TearDown() override {
    engine::RenderSettings::Reset();
    CombatWorld::TearDown();
  }
  static std::vector<unsigned char> Picture() {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    EXPECT_TRUE(engine::Renderer::Get().RenderFrame(kW, kH));
    EXPECT_TRUE(engine::Renderer::Get().ReadPixels(px, w, h));
    return px;
  }
  // The share of the picture that differs from `bare`, weighted by how much (0: the same, 1: every
  // pixel changed from black to white).
  static float Covered(const std::vector<unsigned char>& px, const std::vector<unsigned char>& bare) {
    double sum = 0.0;
    for (size_t i = 0; i < px.size(); i += 4)
      for (size_t c = 0; c < 3; ++c) sum += std::abs(int(px[i + c]) - int(bare[i + c])) / 255.0 / 3.0;
    return static_cast<float>(sum / (px.size() / 4));
  }
};

TEST_F(CameraClearTest, AGruntThePlayerRunsIntoFadesInsteadOfFillingThePicture) {
  Build(nlohmann::json::array({Floor(), At("templates/enemy.json", "Grunt", {0, 0, 8}, 180)}));
  Brain("Grunt")->SetEnabled(false);  // it stands and takes the player's run
  Settle();
  Axis("Vertical", 1.0f);
  Frames(150);
  Axis("Vertical", 0.0f);
  ASSERT_LT(Gap("Grunt"), 1.2f) << "pressed against it";
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const engine::LayerMask shipped = camera->nearFadeLayers;
  ASSERT_TRUE(shipped.Contains(Layer("Enemy"))) << "the shipped camera fades enemies";

  const std::vector<unsigned char> faded = Picture();
  camera->nearFadeLayers = engine::LayerMask(0);
  const std::vector<unsigned char> solid = Picture();
  engine::GameObject* grunt = Find("Grunt");
  grunt->SetActive(false);
  const std::vector<unsigned char> bare = Picture();
  const float solidCover = Covered(solid, bare), fadedCover = Covered(faded, bare);
  EXPECT_GT(solidCover, 0.08f) << "drawn whole, its body covers much of the picture";
  EXPECT_LT(fadedCover, solidCover * 0.5f) << "faded: the way ahead shows through";

  // Stepped back a few metres it is drawn whole again.
  grunt->SetActive(true);
  camera->nearFadeLayers = shipped;
  rb()->isKinematic = true;
  rb()->transform()->SetPosition(pos() - engine::Vector3(0, 0, 4));
  Frames(1);
  Picture();  // the motion blur of the step back settles
  const std::vector<unsigned char> far = Picture();
  camera->nearFadeLayers = engine::LayerMask(0);
  EXPECT_EQ(Covered(Picture(), far), 0.0f) << "at 4 m nothing fades";
}

}  // namespace
}  // namespace game::testing
