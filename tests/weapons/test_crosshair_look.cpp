// The shipped crosshair's looks drawn on the offscreen GL driver: the dot reads on a pale sky and
// on a dark wall, and the look over a usable button stands apart from the buttons' red.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../platform/ui/offscreen_gl.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "weapons/crosshair.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct Rgb {
  int r, g, b;
};

Rgb At(const std::vector<unsigned char>& px, int x, int y) {
  const unsigned char* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
  return {p[0], p[1], p[2]};
}

float Luma(Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST(CrosshairLook, TheDotReadsOnAnyBackgroundAndTheButtonLookIsNoButtonRed) {
  sbtest::OffscreenGL gl(kW, kH);
  ASSERT_TRUE(gl.ok()) << gl.error();
  Application::SetDataPath(SB_DATA_DIR);
  std::string error;
  ASSERT_TRUE(SceneLoader::InitProjectData(error)) << error;
  World::Get().ResetToEmptyScene();
  Time::Reset();
  Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  auto tmpl = Template::Load("templates/crosshair.json", error);
  ASSERT_TRUE(tmpl) << error;
  GameObject* root = Instantiate(tmpl, canvas->transform());
  ASSERT_NE(root, nullptr);
  auto* crosshair = root->GetComponent<game::Crosshair>();
  ASSERT_NE(crosshair, nullptr);

  // Pixels in a box round the centre of the picture, on a plain background.
  auto centre = [&](float r, float g, float b) {
    gl.Clear(r, g, b);
    UISystem::Render(kW, kH);
    const auto px = gl.Read();
    std::vector<Rgb> out;
    for (int y = kH / 2 - 20; y < kH / 2 + 20; ++y)
      for (int x = kW / 2 - 20; x < kW / 2 + 20; ++x) out.push_back(At(px, x, y));
    return out;
  };
  struct Background {
    const char* name;
    float r, g, b;
  } backgrounds[] = {{"pale horizon", 0.78f, 0.83f, 0.87f}, {"white", 1, 1, 1}, {"dark wall", 0.1f, 0.1f, 0.12f}};
  for (const Background& bg : backgrounds) {
    const auto px = centre(bg.r, bg.g, bg.b);
    int light = 0, dark = 0;
    for (Rgb c : px) {
      if (Luma(c) > 235) ++light;
      if (Luma(c) < 80) ++dark;
    }
    EXPECT_GT(light, 20) << "a light dot on the " << bg.name;
    EXPECT_GT(dark, 20) << "a dark edge round it on the " << bg.name;
  }

  // Over a usable button: its ring is a colour far from the caps' red (#e33b2e) and the targets'.
  crosshair->ChangeCrosshair(game::CrosshairMode::Button);
  const auto px = centre(0.89f, 0.23f, 0.18f);
  int ringPixels = 0;
  for (Rgb c : px) {
    const float fromRed = std::hypot(std::hypot(c.r - 227.0f, c.g - 59.0f), c.b - 46.0f);
    if (fromRed > 200) ++ringPixels;
  }
  EXPECT_GT(ringPixels, 60) << "the button look must stand out against a red button";

  World::Get().Shutdown();
  UISystem::Shutdown();
}

}  // namespace
