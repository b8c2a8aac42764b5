// On-screen touch controls driven by injected finger events.
#include <gtest/gtest.h>

#include <cmath>

#include "input_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/on_screen_control.h"
#include "platform/input/touch_controls.h"

using namespace engine;

namespace {

class TouchControlsTest : public sbtest::InputDevicesTest {
 protected:
  void SetUp() override {
    sbtest::InputDevicesTest::SetUp();
    // Set for each test here so that buttons can be checked without a first touch; the base
    // TearDown puts it back to false.
    InputDevices::forceTouchControls = true;
  }
  TouchControls& tc() { return InputDevices::touchControls(); }
  // Turns the centre from reference units into the pixels that InjectTouch takes. The id has to be
  // in the current map, since the result of FindButton is dereferenced unchecked.
  Vector2 CentreOf(const std::string& id) { return tc().ButtonCentre(*tc().FindButton(id)) * tc().scale(); }
};

TEST_F(TouchControlsTest, MoveStickGivesHorizontalAndVerticalWithinOne) {
  const Vector2 start{400, 700};
  // The stick centres itself where the finger lands, so the offsets below are measured from this
  // point and a finger that has not moved gives 0.
  InputDevices::InjectTouch(TouchPhase::Down, 1, start);
  const float r = InputDevices::map().touch.stickRadius;  // one pixel per reference unit here
  // In the last row the finger is about 7 radii away. The tilt is cut to length 1 along its
  // direction, which leaves sqrt(0.5), about 0.71, on each axis.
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
    // The length is checked, not just each axis: two axes at 1 would make diagonal walking about
    // 1.41 times as fast.
    EXPECT_LE(std::hypot(h, v), 1.0001f);
  }
  // The dead zone is a tenth of the radius, and the rest is stretched over 0 to 1, so the tilt
  // grows from zero at its edge instead of jumping to 0.1.
  InputDevices::InjectTouch(TouchPhase::Move, 1, start + Vector2(r * 0.55f, 0));
  Frame();
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-4f);  // (0.55 - 0.1) / 0.9
  InputDevices::InjectTouch(TouchPhase::Up, 1, start);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(TouchControlsTest, LookDragGivesMouseAxesForThatFrameOnly) {
  // This spot is clear of the stick and the buttons, so the finger becomes a look drag.
  InputDevices::InjectTouch(TouchPhase::Down, 2, {1200, 300});
  InputDevices::InjectTouch(TouchPhase::Move, 2, {1260, 280});
  InputDevices::InjectTouch(TouchPhase::Move, 2, {1300, 260});  // 100 right, 40 up in all
  Frame();
  const float k = InputDevices::map().touch.lookScale;
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 100 * k, 1e-4f);
  EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), 40 * k, 1e-4f);
  // The finger is still down but has not moved, so there is nothing to turn by.
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
  // The same drag on a half-size window turns the view as far (layout in reference units).
  InputDevices::InjectTouch(TouchPhase::Up, 2, {1300, 260});
  InputDevices::SetScreenSize(960, 540);
  InputDevices::InjectTouch(TouchPhase::Down, 2, {650, 130});
  // At half size the scale is 0.5: 50 px are 100 reference units, and the result is the 100 * k of
  // the full-size window.
  InputDevices::InjectTouch(TouchPhase::Move, 2, {650 + 50, 130});
  Frame();
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 100 * k, 1e-3f);
}

TEST_F(TouchControlsTest, ButtonsHoldTheirInputWhileTouchedAlongsideTheStick) {
  // The weapon buttons are linked: they show while a held weapon's object names them.
  for (const char* id : {"attack", "block", "throw"}) {
    EXPECT_TRUE(tc().FindButton(id)->linked) << id;
    // The control field makes the link; the object's own name plays no part.
    GameObject::Create(std::string("Held ") + id)->AddComponent<OnScreenControl>()->control = id;
  }
  InputDevices::InjectTouch(TouchPhase::Down, 1, {400, 700});
  // 150 px is enough to reach the ring, so the stick gives its full 1 while the other two fingers
  // press buttons.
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
  // The finger is lifted far from the button. The release goes by the finger's id and not by its
  // place, or Jump would stay held.
  InputDevices::InjectTouch(TouchPhase::Up, 2, {0, 0});
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  // Every control of the game is on screen.
  for (const char* id : {"jump", "crouch", "attack", "block", "throw", "use", "pause"})
    EXPECT_NE(tc().FindButton(id), nullptr) << id;
  const std::pair<const char*, const char*> inputs[] = {{"attack", "Fire1"}, {"block", "Fire2"}, {"throw", "F"},
                                                        {"crouch", "Crouch"}, {"use", "Use"}, {"pause", "Cancel"}};
  for (auto [id, input] : inputs) {
    // Finger 1 still holds the stick through this loop. No frame follows the lift at the end of a
    // round, so it is taken in together with the next button's press.
    InputDevices::InjectTouch(TouchPhase::Down, 9, CentreOf(id));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(input)) << id;
    InputDevices::InjectTouch(TouchPhase::Up, 9, CentreOf(id));
  }
}

TEST_F(TouchControlsTest, ControlsAreHiddenUntilTouchedUnlessForced) {
  // Undoes the fixture's setting to see the normal rule.
  InputDevices::forceTouchControls = false;
  EXPECT_FALSE(InputDevices::touchControlsShown());
  InputDevices::InjectTouch(TouchPhase::Down, 1, CentreOf("jump"));  // the first touch already works
  Frame();
  EXPECT_TRUE(InputDevices::touchControlsShown());
  EXPECT_TRUE(Input::GetButton("Jump"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, CentreOf("jump"));
  InputDevices::InjectKey("W", true);  // back on the keyboard
  // Read without a Frame in between: a key press has to hide the controls at once.
  EXPECT_FALSE(InputDevices::touchControlsShown());
}

TEST_F(TouchControlsTest, LinkedButtonShowsOnlyWhileItsObjectIsActive) {
  InputMap m = InputDevices::map();
  for (auto& b : m.touch.buttons)
    if (b.id == "attack") b.linked = true;
  // The flag is set on a copy of the map, which is then handed back, so this test does not depend
  // on how the data marks the button.
  InputDevices::SetMap(m);
  // A button has its place even while it is not shown, so the centre can be taken before its
  // object exists.
  const Vector2 at = CentreOf("attack");
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  EXPECT_FALSE(Input::GetButton("Fire1"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, at);
  GameObject* btn = GameObject::Create("AttackBtn");
  btn->AddComponent<OnScreenControl>()->control = "attack";
  // The finger was lifted before the object appeared, so this is a new touch that finds the button
  // shown.
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  EXPECT_TRUE(Input::GetButton("Fire1"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, at);
  // The object still exists with its component; being inactive is enough to hide the button.
  btn->SetActive(false);
  InputDevices::InjectTouch(TouchPhase::Down, 1, at);
  Frame();
  // The last lift and this touch fall in the same frame. The absence of a down edge shows that the
  // new touch found no button.
  EXPECT_FALSE(Input::GetButtonDown("Fire1"));
}

TEST_F(TouchControlsTest, HiddenButtonsWaitForTheGameWhichShowsAndHidesButtonsUntilTheSceneChanges) {
  InputMap m = InputDevices::map();
  for (auto& b : m.touch.buttons)
    if (b.id == "use") b.hidden = true;  // as "hidden": true in data/input.json
  InputDevices::SetMap(m);
  const Vector2 use = CentreOf("use");
  // Tells whether a touch on the button holds Use, then lifts the finger and runs one more frame,
  // so the calls do not affect each other.
  auto pressUse = [&] {
    InputDevices::InjectTouch(TouchPhase::Down, 1, use);
    Frame();
    const bool held = Input::GetButton("Use");
    InputDevices::InjectTouch(TouchPhase::Up, 1, use);
    Frame();
    return held;
  };
  // The first is hidden by the flag just set, the other three because they are linked and the
  // scene has no object that names them.
  for (const char* id : {"use", "attack", "block", "throw"}) EXPECT_FALSE(tc().ButtonShown(*tc().FindButton(id))) << id;
  for (const char* id : {"jump", "crouch", "pause"}) EXPECT_TRUE(tc().ButtonShown(*tc().FindButton(id))) << id;
  EXPECT_FALSE(pressUse()) << "a hidden button takes no press";
  InputDevices::ShowTouchButton("use", true);
  EXPECT_TRUE(pressUse());
  EXPECT_EQ(CentreOf("use"), use) << "showing a button moves nothing";
  // Hiding it under the thumb lets go.
  InputDevices::InjectTouch(TouchPhase::Down, 1, use);
  Frame();
  // Finger 1 stays down across this call, so the hold has to end without a touch event.
  InputDevices::ShowTouchButton("use", false);
  Frame();
  EXPECT_FALSE(Input::GetButton("Use"));
  InputDevices::InjectTouch(TouchPhase::Up, 1, use);
  // What the game set goes with the scene; the data's rule holds again.
  InputDevices::ShowTouchButton("use", true);
  InputDevices::ShowTouchButton("jump", false);
  InputDevices::ShowTouchButton("block", true);  // a linked button too
  // No object in the scene names block: the game's choice goes before the link.
  EXPECT_TRUE(tc().ButtonShown(*tc().FindButton("block")));
  World::Get().ResetToEmptyScene();
  // The changed map outlives the scene, so use falls back to its hidden flag and block to its
  // missing object, while jump, hidden by the game, shows again.
  for (const char* id : {"use", "block"}) EXPECT_FALSE(tc().ButtonShown(*tc().FindButton(id))) << id;
  EXPECT_TRUE(tc().ButtonShown(*tc().FindButton("jump")));
}

TEST_F(TouchControlsTest, NoTwoControlsOverlapAndAllLieInTheSafeAreaOnAnyScreen) {
  struct Case {
    int w, h;
    bool notch;  // the platform reports insets (a notch or rounded corners on the long sides)
  } screens[] = {{390, 844, false},  {844, 390, false},   {320, 568, false},   {568, 320, false},  {1280, 720, false},
                 {1600, 1200, false}, {1200, 1600, false}, {360, 800, true},    {800, 360, true},   {1080, 2400, true},
                 {2400, 1080, true},  {2778, 1284, true},  {1284, 2778, true},  {2048, 1536, false}, {768, 1024, false},
                 {320, 800, false},   {1920, 1080, false}, {3440, 1440, false}, {600, 600, false}};
  for (const Case& c : screens) {
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    InputDevices::SetScreenSize(c.w, c.h);
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    // The insets go left, top, right, bottom. At 2400x1080 that is 120 on either side and 32.4
    // below; upright, the notch takes 5% off the top instead. Rows without a notch set zeros, or
    // they would keep the insets of the row before.
    if (c.notch && w > h)
      tc().SetPlatformSafeArea(w * 0.05f, 0, w * 0.05f, h * 0.03f);
    else if (c.notch)
      tc().SetPlatformSafeArea(0, h * 0.05f, 0, h * 0.03f);
    else
      tc().SetPlatformSafeArea(0, 0, 0, 0);
    // Read after the size and the insets are set, since it follows from both. It is in reference
    // units like the centres and radii below, so they compare without the scale.
    const UIRect safe = tc().safeArea();
    // Every control, the hidden ones too (they may be shown at any time), and the resting stick.
    struct Circle {
      std::string id;
      Vector2 c;
      float r;
    };
    std::vector<Circle> controls{{"stick", tc().StickRest(), tc().stickRadius()}};
    for (const auto& b : InputDevices::map().touch.buttons) controls.push_back({b.id, tc().ButtonCentre(b), tc().ButtonRadius(b)});
    for (size_t i = 0; i < controls.size(); ++i) {
      const Circle& a = controls[i];
      // The whole circle has to fit, not just its centre; the 0.01 allows for float rounding.
      EXPECT_TRUE(a.c.x - a.r >= safe.x - 0.01f && a.c.x + a.r <= safe.x + safe.width + 0.01f &&
                  a.c.y - a.r >= safe.y - 0.01f && a.c.y + a.r <= safe.y + safe.height + 0.01f)
          << a.id << " leaves the safe area at " << at;
      // Thumb-sized on phones (16:9 or longer, either way up): at least a tenth of the short side
      // across (7 mm on a 6.5 inch phone).
      if (std::max(w, h) / std::min(w, h) >= 16.0f / 9.0f - 0.01f) {
        // The size is compared in pixels, hence the scale: on 390x844 a control has to be at least
        // 39 px across. The margin in the condition above lets in 568x320, whose 1.775 is just
        // short of 16:9.
        EXPECT_GE(2 * a.r * tc().scale(), 0.1f * std::min(w, h)) << a.id << " too small at " << at;
      }
      // Starting at i + 1 checks each pair once and no control against itself. Circles that only
      // touch fail too, since the distance has to be greater than both radii together.
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_GT(glm::length(a.c - controls[j].c), a.r + controls[j].r)
            << a.id << " overlaps " << controls[j].id << " at " << at;
    }
  }
  // Keeps insets from being left behind even if a row with a notch comes to stand last in the
  // table.
  tc().SetPlatformSafeArea(0, 0, 0, 0);
}

}  // namespace
