// Gamepad mapping from data/input.json with injected controller events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "input_fixture.h"

using namespace engine;

namespace {

using GamepadTest = sbtest::InputDevicesTest;

TEST_F(GamepadTest, ButtonsAndTriggersPressTheGamesButtons) {
  InputDevices::InjectGamepadConnected(0, true);
  const std::pair<const char*, const char*> table[] = {{"a", "Jump"}, {"b", "Crouch"}, {"x", "Use"},
                                                       {"start", "Cancel"}, {"back", "Restart"}, {"y", "F"}};
  // Press and release each get a frame of their own, so that each edge can be read alone.
  for (auto [button, input] : table) {
    InputDevices::InjectGamepadButton(0, button, true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(input)) << button;
    InputDevices::InjectGamepadButton(0, button, false);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(input)) << button;
  }
  // Triggers: past the threshold holds, a little under it still holds, well under releases.
  InputDevices::InjectGamepadAxis(0, "righttrigger", 0.7f);
  InputDevices::InjectGamepadAxis(0, "lefttrigger", 1.0f);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  EXPECT_TRUE(Input::GetButton("Fire2"));
  // Fire1 was pressed at 0.7, is kept at 0.45 and let go at 0.2, so a trigger trembling around the
  // press point does not fire again and again.
  InputDevices::InjectGamepadAxis(0, "righttrigger", 0.45f);
  Frame();
  EXPECT_TRUE(Input::GetButton("Fire1"));
  InputDevices::InjectGamepadAxis(0, "righttrigger", 0.2f);
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  // Unplugging releases whatever it held.
  InputDevices::InjectGamepadButton(0, "a", true);
  Frame();
  // No event lets go of button a or of the left trigger, still at 1.0 from above; the disconnect
  // alone has to end both.
  InputDevices::InjectGamepadConnected(0, false);
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Fire2"));
}

TEST_F(GamepadTest, LeftStickMovesAndRightStickLooks) {
  InputDevices::InjectGamepadConnected(0, true);
  struct Case {
    float lx, ly, h, v;
  } cases[] = {
      {0.1f, 0.1f, 0, 0},   // dead zone
      {1, 0, 1, 0},
      {0, -1, 0, 1},        // stick up (SDL y is down) is forward
      {0, 1, 0, -1},
      {0.6f, 0, 0.5f, 0},   // (0.6 - 0.2) / 0.8
  };
  // Both axes are sent for each row, so no tilt is left from the row before. In the first row the
  // tilt is about 0.14 long, under the dead zone of 0.2.
  for (const Case& c : cases) {
    InputDevices::InjectGamepadAxis(0, "leftx", c.lx);
    InputDevices::InjectGamepadAxis(0, "lefty", c.ly);
    Frame();
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.h, 1e-4f) << c.lx << "," << c.ly;
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.v, 1e-4f) << c.lx << "," << c.ly;
  }
  // Right stick: per-frame look motion, rate x tilt x frame time.
  InputDevices::InjectGamepadAxis(0, "rightx", 1.0f);
  Frame(0.1f);
  // The rate is 200 per second at full tilt: 0.1 s gives 20 and 0.05 s gives 10. The stick is not
  // injected again for the second frame, as a held tilt goes on turning.
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 200 * 0.1f, 1e-3f);
  EXPECT_EQ(Input::GetAxisRaw("Mouse Y"), 0.0f);
  Frame(0.05f);
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 200 * 0.05f, 1e-3f);
  InputDevices::InjectGamepadAxis(0, "rightx", 0.0f);
  InputDevices::InjectGamepadAxis(0, "righty", -1.0f);  // pushed up: look up
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), 140 * 0.1f, 1e-3f);
  // A half push turns slower than half speed (response curve), a diagonal no faster than straight.
  InputDevices::InjectGamepadAxis(0, "righty", 0.0f);
  InputDevices::InjectGamepadAxis(0, "rightx", 0.6f);
  Frame(0.1f);
  // A tilt of 0.6 lies halfway between the dead zone and the rim; 0.5 to the power 1.6 is about
  // 0.33, so the turn is about 6.6 and not 10.
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 20 * std::pow(0.5f, 1.6f), 1e-3f);
  InputDevices::InjectGamepadAxis(0, "rightx", 1.0f);
  InputDevices::InjectGamepadAxis(0, "righty", 1.0f);
  Frame(0.1f);
  // With both axes full the turn is shared between two directions, so Mouse X has to stay under
  // the 20 of a straight push.
  EXPECT_LT(Input::GetAxisRaw("Mouse X"), 20.0f);
  InputDevices::InjectGamepadAxis(0, "rightx", 0.0f);
  InputDevices::InjectGamepadAxis(0, "righty", 0.0f);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
}

TEST_F(GamepadTest, SdlControllerEventsAreTranslated) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 3;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  // No device-added event comes first: a button event from an instance id not seen before has to
  // be enough.
  EXPECT_TRUE(InputDevices::HandleEvent(&e));
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.which = 3;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The lowest 16-bit value lies one step further out than the highest, 32767, and still has to
  // end at exactly -1.
  a.caxis.value = -32768;
  InputDevices::HandleEvent(&a);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  SDL_Event r{};
  r.type = SDL_CONTROLLERDEVICEREMOVED;
  r.cdevice.which = 3;
  // Removal has to release Start and centre the stick by itself, since neither a button-up nor an
  // axis event is sent.
  InputDevices::HandleEvent(&r);
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Cancel"));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

}  // namespace
