// On-screen touch controls driven by injected finger events.
#include <gtest/gtest.h>

#include <cmath>

#include "input_fixture.h"
#include "platform/core/game_object.h"
#include "platform/input/on_screen_control.h"
#include "platform/input/touch_controls.h"

using namespace engine;

namespace {

class TouchControlsTest : public sbtest::InputDevicesTest {
 protected:
  void SetUp() override {
    sbtest::InputDevicesTest::SetUp();
    InputDevices::forceTouchControls = true;
  }
  TouchControls& tc() { return InputDevices::touchControls(); }
  Vector2 CentreOf(const std::string& id) { return tc().ButtonCentre(*tc().FindButton(id)) * tc().scale(); }
};

TEST_F(TouchControlsTest, MoveStickGivesHorizontalAndVerticalWithinOne) {
  const Vector2 start{400, 700};
  InputDevices::InjectTouch(TouchPhase::Down, 1, start);
  const float r = InputDevices::map().touch.stickRadius;  // one pixel per reference unit here
  struct Case {
    Vector2 offset;
    float h, v;
  } cases[] = {
      {{0, 0}, 0, 0},
      {{r, 0}, 1, 0},
      {{-r, 0}, -1, 0},
      {{0, -r}, 0, 1},           // up the screen is forward
      {{0, 3 * r}, 0, -1},       // far past the ring: still -1
      {{r * 0.05f, 0}, 0, 0},    // inside the dead zone
      {{5 * r, -5 * r}, std::sqrt(0.5f), std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    InputDevices::InjectTouch(TouchPhase::Move, 1, start + c.offset);
    Frame();
    const float h = Input::GetAxisRaw("Horizontal"), v = Input::GetAxisRaw("Vertical");
    EXPECT_NEAR(h, c.h, 1e-4f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(v, c.v, 1e-4f) << c.offset.x << "," << c.offset.y;
    EXPECT_LE(std::hypot(h, v), 1.0001f);
  }
  InputDevices::InjectTouch(TouchPhase::Move, 1, start + Vector2(r * 0.55f, 0));
  Frame();
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-4f);  // (0.55 - 0.1) / 0.9
  InputDevices::InjectTouch(TouchPhase::Up, 1, start);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(TouchControlsTest, LookDragGivesMouseAxesForThatFrameOnly) {
  InputDevices::InjectTouch(TouchPhase::Down, 2, {1200, 300});
  InputDevices::InjectTouch(TouchPhase::Move, 2, {1260, 280});
  InputDevices::InjectTouch(TouchPhase::Move, 2, {1300, 260});  // 100 right, 40 up in all
  Frame();
  const float k = InputDevices::map().touch.lookScale;
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 100 * k, 1e-4f);
  EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), 40 * k, 1e-4f);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
  // The same drag on a half-size window turns the view as far (layout in reference units).
  InputDevices::InjectTouch(TouchPhase::Up, 2, {1300, 260});
  InputDevices::SetScreenSize(960, 540);
  InputDevices::InjectTouch(TouchPhase::Down, 2, {650, 130});
  InputDevices::InjectTouch(TouchPhase::Move, 2, {650 + 50, 130});
  Frame();
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 100 * k, 1e-3f);
}

TEST_F(TouchControlsTest, ButtonsHoldTheirInputWhileTouchedAlongsideTheStick) {
  // The weapon buttons are linked: they show while a held weapon's object names them.
  for (const char* id : {"attack", "block", "throw"}) {
    EXPECT_TRUE(tc().FindButton(id)->linked) << id;
    GameObject::Create(std::string("Held ") + id)->AddComponent<OnScreenControl>()->control = id;
  }
  InputDevices::InjectTouch(TouchPhase::Down, 1, {400, 700});
  InputDevices::InjectTouch(TouchPhase::Move, 1, {400 + 150, 700});
  InputDevices::InjectTouch(TouchPhase::Down, 2, CentreOf("jump"));
  InputDevices::InjectTouch(TouchPhase::Down, 3, CentreOf("throw"));
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetKeyDown("F"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  InputDevices::InjectTouch(TouchPhase::Move, 2, CentreOf("jump") + Vector2(-300, 0));  // slides off: still held
  InputDevices::InjectTouch(TouchPhase::Up, 3, CentreOf("throw"));
  Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetKeyUp("F"));
  InputDevices::InjectTouch(TouchPhase::Up, 2, {0, 0});
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  // Every control of the game is on screen.
  for (const char* id : {"jump", "crouch", "attack", "block", "throw", "use", "pause"})
    EXPECT_NE(tc().FindButton(id), nullptr) << id;
  const std::pair<const char*, const char*> inputs[] = {{"attack", "Fire1"}, {"block", "Fire2"}, {"throw", "F"},
                                                        {"crouch", "Crouch"}, {"use", "Use"}, {"pause", "Cancel"}};
  for (auto [id, input] : inputs) {
    InputDevices::InjectTouch(TouchPhase::Down, 9, CentreOf(id));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(input)) << id;
    InputDevices::InjectTouch(TouchPhase::Up, 9, CentreOf(id));
  }
}

TEST_F(TouchControlsTest, ControlsAreHiddenUntilTouchedUnlessForced) {
  InputDevices::forceTouchControls = false;
  EXPECT_FALSE(InputDevices::touchControlsShown());
  InputDevices::InjectTouch(TouchPhase::Down, 1, CentreOf("jump"));  // the first touch already works
  Frame();
  EXPECT_TRUE(InputDevices::touchControlsShown());
  EXPECT_TRUE(Input::GetButton("Jump"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, CentreOf("jump"));
  InputDevices::InjectKey("W", true);  // back on the keyboard
  EXPECT_FALSE(InputDevices::touchControlsShown());
}

TEST_F(TouchControlsTest, LinkedButtonShowsOnlyWhileItsObjectIsActive) {
  InputMap m = InputDevices::map();
  for (auto& b : m.touch.buttons)
    if (b.id == "attack") b.linked = true;
  InputDevices::SetMap(m);
  const Vector2 at = CentreOf("attack");
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  EXPECT_FALSE(Input::GetButton("Fire1"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, at);
  GameObject* btn = GameObject::Create("AttackBtn");
  btn->AddComponent<OnScreenControl>()->control = "attack";
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  EXPECT_TRUE(Input::GetButton("Fire1"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, at);
  btn->SetActive(false);
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  EXPECT_FALSE(Input::GetButtonDown("Fire1"));
}

TEST_F(TouchControlsTest, LayoutFitsTheSafeAreaWithoutOverlapsOnCommonScreens) {
  const Vector2 screens[] = {{1920, 1080}, {2400, 1080}, {2778, 1284}, {2048, 1536}, {1280, 720}};
  for (Vector2 s : screens) {
    InputDevices::SetScreenSize(static_cast<int>(s.x), static_cast<int>(s.y));
    tc().SetPlatformSafeArea(s.x * 0.05f, 0, s.x * 0.05f, s.y * 0.03f);  // a notch each side
    const UIRect safe = tc().safeArea();
    const auto& buttons = InputDevices::map().touch.buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Vector2 c = tc().ButtonCentre(buttons[i]);
      const float r = buttons[i].radius;
      EXPECT_TRUE(c.x - r >= safe.x - 0.01f && c.x + r <= safe.x + safe.width + 0.01f &&
                  c.y - r >= safe.y - 0.01f && c.y + r <= safe.y + safe.height + 0.01f)
          << buttons[i].id << " at " << s.x << "x" << s.y;
      // Thumb-sized on phones: at least a tenth of the short side across (7 mm on a 6.5 inch phone).
      if (s.x / s.y >= 16.0f / 9.0f - 0.01f) {
        EXPECT_GE(2 * r * tc().scale(), 0.1f * s.y) << buttons[i].id;
      }
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_GT(glm::length(c - tc().ButtonCentre(buttons[j])), r + buttons[j].radius)
            << buttons[i].id << " overlaps " << buttons[j].id << " at " << s.x << "x" << s.y;
    }
    const Vector2 rest = tc().StickCentre();
    const float sr = InputDevices::map().touch.stickRadius;
    EXPECT_GE(rest.x - sr, safe.x - 0.01f);
    EXPECT_LE(rest.y + sr, safe.y + safe.height + 0.01f);
  }
  tc().SetPlatformSafeArea(0, 0, 0, 0);
}

}  // namespace
