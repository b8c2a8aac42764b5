// The held weapon covers no on-screen button: the sword and the gun as the shipped levels hand
// them out, drawn on the offscreen GL driver at a desktop size and at phone sizes held either way,
// against every touch button shown with them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../flow/flow_fixture.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "weapons/player_powers.h"

namespace game::testing {
namespace {

// Finds a held weapon by difference: a level is drawn twice, with the weapon's object on and then
// off, and pixels that changed count as weapon. The fixture opens a hidden window and forces the
// touch controls on, so that the pictures and the button layout both exist without a real screen
// or finger. The test then walks the pixels inside the circle of each shown button and expects
// none of them to have changed.
class HeldWeaponClearTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The last argument 0 keeps a driver already set in the environment. This has to come before
    // Open, since SDL picks its video driver when it starts up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowOptions o;
    o.width = 320;
    o.height = 240;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    ASSERT_TRUE(engine::Window::Get().Open(o, error)) << error;
    engine::InputDevices::Init();
    engine::InputDevices::forceTouchControls = true;
  }
  void TearDown() override {
    // The flag is static, so it would carry over into later tests in the same process.
    engine::InputDevices::forceTouchControls = false;
    engine::InputDevices::Shutdown();
    FlowTest::TearDown();
  }
  static std::vector<unsigned char> Picture(int w, int h) {
    std::vector<unsigned char> px;
    int rw = 0, rh = 0;
    EXPECT_TRUE(engine::Renderer::Get().RenderFrame(w, h));
    EXPECT_TRUE(engine::Renderer::Get().ReadPixels(px, rw, rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    return px;
  }
};

TEST_F(HeldWeaponClearTest, NoButtonShownIsUnderTheHeldWeapon) {
  struct Weapon {
    const char* level;
    const char* holder;  // the held model's object
  } weapons[] = {{"Level7", "CameraRig/Main Camera/SwordRig"}, {"Level5", "CameraRig/Main Camera/GunHolder"}};
  struct Size {
    int w, h;
  } sizes[] = {{844, 390}, {667, 375}, {390, 844}, {1280, 720}};
  for (const Weapon& weapon : weapons) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::string(weapon.level) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      ASSERT_TRUE(Load(weapon.level));
      engine::InputDevices::SetScreenSize(size.w, size.h);
      Frames(2);
      // The gun range hands its gun out at a pickup: taken at once here, as walking onto it does.
      if (engine::GameObject* player = Find("Player"))
        if (auto* powers = player->GetComponent<PlayerPowers>(); powers && std::string(weapon.holder).find("Gun") != std::string::npos)
          powers->Gun();
      Frames(40);  // the weapon settles in the hand
      engine::GameObject* holder = Find(weapon.holder);
      ASSERT_NE(holder, nullptr);
      const std::vector<unsigned char> with = Picture(size.w, size.h);
      // No frame is stepped between the two pictures, so the scene stands still and the weapon is
      // the difference.
      holder->SetActive(false);
      const std::vector<unsigned char> without = Picture(size.w, size.h);
      holder->SetActive(true);
      // One colour channel differing by more than 24 is enough: 100 against 124 is not covered,
      // 100 against 125 is. The fourth byte is ignored.
      auto covered = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * size.w + x) * 4;
        for (int c = 0; c < 3; ++c)
          if (std::abs(int(with[i + c]) - int(without[i + c])) > 24) return true;
        return false;
      };
      int weaponPixels = 0;
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) weaponPixels += covered(x, y);
      // Without this an undrawn weapon would pass, as nothing would be covered. At 844x390 more
      // than 3291 pixels must change.
      ASSERT_GT(weaponPixels, size.w * size.h / 100) << "the weapon is in the picture";

      engine::TouchControls& touch = engine::InputDevices::touchControls();
      ASSERT_TRUE(engine::InputDevices::touchControlsShown());
      int shown = 0;
      for (const engine::TouchButtonLayout& b : engine::InputDevices::map().touch.buttons) {
        if (!touch.ButtonShown(b)) continue;
        ++shown;
        const engine::Vector2 c = touch.ButtonCentre(b) * touch.scale();
        const float r = touch.ButtonRadius(b) * touch.scale();
        int under = 0;
        // Bounds are clamped because a circle may reach past the picture, where covered would
        // index outside the pixels.
        for (int y = std::max(0, int(c.y - r)); y < std::min(size.h, int(c.y + r) + 1); ++y)
          for (int x = std::max(0, int(c.x - r)); x < std::min(size.w, int(c.x + r) + 1); ++x)
            if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r && covered(x, y)) ++under;
        EXPECT_EQ(under, 0) << b.label << " at " << c.x << "," << c.y << " r " << r;
      }
      // Guards against an empty pass: with no button shown, the loop above checks nothing.
      EXPECT_GE(shown, 5) << "the weapon's buttons are up";
    }
  }
}

}  // namespace
}  // namespace game::testing
