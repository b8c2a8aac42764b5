// The shipped menu scene on the screens we ship for: no backdrop object shows behind a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/engine_fixture.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace engine;

// Loads the Menu scene once and, for six window sizes, projects each mesh outside the Ground layer
// to a pixel rectangle and tests it against each button's rectangle. The overlap test compares raw
// numbers, so both sides are first brought to the same space, with y growing downward. The window
// size is shared state held by Screen and UISystem, and both must be set before anything is
// measured.
struct Box2 {
  float x0, y0, x1, y1;  // pixels from the top-left
  // Strict comparisons: boxes that only share an edge, one ending at x 100 and the other starting
  // there, do not overlap.
  bool Overlaps(const Box2& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The picture-space box of a mesh object's unit box (cube or sphere) scaled by its transform.
Box2 OnScreen(const Camera& cam, const GameObject& go) {
  const Vector3 c = go.transform()->position();
  const Vector3 e = go.transform()->lossyScale() * 0.5f;
  // Starts inside out, so the first corner replaces all four bounds.
  Box2 b{1e9f, 1e9f, -1e9f, -1e9f};
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner = c + Vector3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
    const Vector3 p = cam.WorldToScreenPoint(corner);
    // Screen points grow upward: on a 720 high window, p.y 700 becomes 20 from the top.
    const float y = static_cast<float>(Screen::height()) - p.y;
    b = {std::min(b.x0, p.x), std::min(b.y0, y), std::max(b.x1, p.x), std::max(b.y1, y)};
  }
  return b;
}

using MenuScene = sbtest::EngineTest;

TEST_F(MenuScene, NoBackdropObjectShowsBehindAButtonOnAnyScreen) {
  std::string error;
  ASSERT_TRUE(World::Get().LoadSceneNow("Menu", 0, &error)) << error;
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const int ground = LayerMask::NameToLayer("Ground");
  const std::pair<int, int> screens[] = {{1280, 720}, {1600, 1200}, {390, 844}, {844, 390}, {320, 568}, {2400, 1080}};
  for (auto [w, h] : screens) {
    Screen::SetSize(w, h);
    UISystem::SetScreenSize(w, h);
    int buttons = 0;
    for (Button* button : FindObjectsOfType<Button>()) {
      const float s = button->canvas()->scaleFactor();
      const UIRect r = button->rect();
      // The scale factor turns canvas units into pixels: at 0.5, x 200 with width 100 spans 100 to
      // 150.
      const Box2 onScreen{r.x * s, r.y * s, (r.x + r.width) * s, (r.y + r.height) * s};
      ++buttons;
      for (MeshRenderer* mesh : FindObjectsOfType<MeshRenderer>()) {
        const GameObject& go = *mesh->gameObject();
        if (go.layer() == ground) continue;  // the floor lies under everything
        EXPECT_FALSE(OnScreen(*cam, go).Overlaps(onScreen))
            << go.name << " shows behind " << button->gameObject()->name << " at " << w << "x" << h;
      }
    }
    // Without this, a scene with no buttons would pass with nothing compared.
    EXPECT_GE(buttons, 2);
  }
  Screen::SetSize(1280, 720);
  UISystem::SetScreenSize(0, 0);
  World::Get().Shutdown();
}

}  // namespace
