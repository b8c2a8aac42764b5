// Keyboard and mouse mapping from data/input.json.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "platform/data/json.h"

using namespace engine;

namespace {

using KeyboardMouseTest = sbtest::InputDevicesTest;

TEST_F(KeyboardMouseTest, KeysGiveAxesButtonsAndTheirOwnNames) {
  // With keys held together, A and D cancel out (-1 + 1 = 0), while W and Up both push forward and
  // still give 1, not 2.
  struct Case {
    std::vector<const char*> keys;
    float h, v;
  } axes[] = {
      {{"W"}, 0, 1}, {{"S"}, 0, -1}, {{"A"}, -1, 0}, {{"Right"}, 1, 0}, {{"A", "D"}, 0, 0}, {{"W", "Up"}, 0, 1},
  };
  for (const Case& c : axes) {
    for (const char* k : c.keys) InputDevices::InjectKey(k, true);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), c.h) << c.keys[0];
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), c.v) << c.keys[0];
    // No frame follows here: the releases and the next row's presses are taken in together by that
    // row's Frame.
    for (const char* k : c.keys) InputDevices::InjectKey(k, false);
  }
  const std::pair<const char*, const char*> buttons[] = {
      {"Space", "Jump"}, {"Left Ctrl", "Crouch"}, {"C", "Crouch"}, {"E", "Use"}, {"Escape", "Cancel"},
      {"T", "Restart"}, {"F", "F"}, {"R", "R"}, {"Tab", "Tab"}, {"Escape", "Escape"}};
  for (auto [key, name] : buttons) {
    // Lets earlier releases pass first, so the press below stands alone in its frame. In the first
    // round these are W and Up from the loop above.
    Frame();
    InputDevices::InjectKey(key, true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(name)) << key;
    InputDevices::InjectKey(key, false);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(name)) << key;
  }
  // Two keys on one button: letting go of one keeps it held.
  InputDevices::InjectKey("C", true);
  InputDevices::InjectKey("Left Ctrl", true);
  InputDevices::InjectKey("C", false);
  Frame();
  EXPECT_TRUE(Input::GetButton("Crouch"));
  InputDevices::InjectKey("Left Ctrl", false);
  Frame();
  EXPECT_FALSE(Input::GetButton("Crouch"));
}

TEST_F(KeyboardMouseTest, MouseLooksAndFires) {
  // Moves within one frame add up: 20 + 10 across, and -5 - 15 = -20 down. Window y grows
  // downward, so the sign is turned and looking up is positive.
  InputDevices::InjectMouseMotion(20, -5);
  InputDevices::InjectMouseMotion(10, -15);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 3.0f);  // 30 px x 0.1
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), 2.0f);  // 20 px up
  // Mouse motion belongs to one frame and is not a held state, so a frame without moves reads
  // exactly zero.
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
  InputDevices::InjectMouseButton("Left", true, {900, 500});
  InputDevices::InjectMouseButton("Right", true, {900, 500});
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  EXPECT_TRUE(Input::GetButton("Fire2"));
  InputDevices::InjectMouseButton("Left", false, {900, 500});
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  // After Escape frees the cursor, the next click only takes it back.
  InputDevices::InjectKey("Escape", true);
  // Escape and the click fall in the same frame, so Escape has to free the cursor when it is
  // injected. If that waited for the next Frame, this click would fire.
  InputDevices::InjectMouseButton("Left", true, {900, 500});
  Frame();
  EXPECT_FALSE(Input::GetButton("Fire1"));
}

TEST_F(KeyboardMouseTest, AFreedCursorDoesNotLookAndTakingItBackDoesNotJump) {
  Frame();
  InputDevices::InjectKey("Escape", true);
  InputDevices::InjectKey("Escape", false);
  for (int i = 0; i < 3; ++i) {
    InputDevices::InjectMouseMotion(50, 20);  // pointing at something else on the desktop
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f) << "frame " << i;
    EXPECT_EQ(Input::GetAxisRaw("Mouse Y"), 0.0f) << "frame " << i;
  }
  // The click back into the window, with free moves around it in the same frame.
  InputDevices::InjectMouseMotion(30, 0);
  InputDevices::InjectMouseButton("Left", true, {900, 500});
  InputDevices::InjectMouseButton("Left", false, {900, 500});
  // The click has already taken the cursor back when this move comes, yet the move has to be
  // dropped as well, or the view would jump by 40.
  InputDevices::InjectMouseMotion(400, 300);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
  EXPECT_FALSE(Input::GetButtonDown("Fire1")) << "the click only took the mouse back";
  // The grab's warp comes as the first relative move; only later moves turn the view.
  InputDevices::InjectMouseMotion(-600, 250);
  // The move of -600 is thrown away and 10 px x 0.1 gives 1.0. Were it counted, the view would
  // swing by -59.
  InputDevices::InjectMouseMotion(10, 0);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.0f);
  EXPECT_EQ(Input::GetAxisRaw("Mouse Y"), 0.0f);
  InputDevices::InjectMouseMotion(20, 0);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 2.0f);
}

TEST_F(KeyboardMouseTest, SdlKeyEventsUsePhysicalKeyNames) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // A scancode stands for a place on the keyboard, whatever letter the layout puts there. The
  // keycode stays zero here, so a name taken from it would fail the test.
  e.key.keysym.scancode = SDL_SCANCODE_R;
  EXPECT_TRUE(InputDevices::HandleEvent(&e));
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  InputDevices::HandleEvent(&e);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.xrel = -40;
  InputDevices::HandleEvent(&m);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown("R"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  // -40 px x 0.1. No click took the cursor back before, so even the first move counts in full.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), -4.0f);
}

TEST(InputMapData, ErrorsNameTheirPlace) {
  // The expected text is the path to the wrong entry, with list places counted from 0. The last
  // row shows that an unknown key is an error too, so a misspelt setting does not go unnoticed.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"keyboard": {"buttons": {"Space": 3}}})", "keyboard.buttons.Space"},
      {R"({"gamepad": {"axes": {"leftx": {"scale": 1}}}})", "gamepad.axes.leftx"},
      {R"({"touch": {"buttons": [{"id": "jump"}]}})", "touch.buttons[0]"},
      {R"({"touch": {"moveStick": {"radius": 0}}})", "touch.moveStick.radius"},
      {R"({"touch": {"buttons": [{"id": "j", "input": "Jump", "portrait": {"radius": 3}}]}})", "touch.buttons[0].portrait"},
      {R"({"touch": {"buttons": [{"id": "j", "input": "Jump", "hidden": 1}]}})", "touch.buttons[0].hidden"},
      {R"({"mouse": {"sensitivity": 2}})", "unknown key \"sensitivity\""},
  };
  for (const Case& c : cases) {
    InputMap m;
    std::string err;
    // The rows are well-formed JSON, so the refusal comes from InputMap and not from the JSON
    // parser, which would throw here.
    EXPECT_FALSE(InputMap::Parse(nlohmann::json::parse(c.json), m, err)) << c.json;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

}  // namespace
