// The on-screen ATTACK, BLOCK and THROW buttons drive the sword through the touch
// input source, and show only while the sword is in hand.
#include <gtest/gtest.h>

#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui_system.h"
#include "sword_world.h"

namespace game::testing {
namespace {

using engine::InputDevices;
using engine::TouchPhase;
using engine::Vector2;

class SwordTouchTest : public SwordWorld {
 protected:
  void SetUp() override {
    SwordWorld::SetUp();
    std::string err;
    ASSERT_TRUE(InputDevices::Init(&err)) << err;
    // A fixed size gives the buttons the same place on each run, whatever display the test runs
    // on.
    InputDevices::SetScreenSize(1920, 1080);
    InputDevices::forceTouchControls = true;
  }
  void TearDown() override {
    // These settings are static and outlive the fixture, so they are undone here or later tests
    // would see touch controls too. The order is the reverse of SetUp, with the base world last.
    InputDevices::forceTouchControls = false;
    InputDevices::Shutdown();
    engine::UISystem::Shutdown();
    SwordWorld::TearDown();
  }
  // A frame as the game runs it: the devices write their state just before the input layer merges.
  void TouchFrames(int n) {
    for (int i = 0; i < n; ++i) {
      InputDevices::BeginFrame(kStep);
      Frames(1);
    }
  }
  Vector2 CentreOf(const std::string& id) {
    engine::TouchControls& tc = InputDevices::touchControls();
    // The layout's own units times its scale give the screen point that the injected touch needs.
    return tc.ButtonCentre(*tc.FindButton(id)) * tc.scale();
  }
  // Down and Up share the finger number 4, so the release belongs to the press before it.
  void Touch(const std::string& id, TouchPhase phase) { InputDevices::InjectTouch(phase, 4, CentreOf(id)); }
  void TapButton(const std::string& id) {
    Touch(id, TouchPhase::Down);
    // The frame in between lets the press be seen. No frame runs after the Up, so the release
    // takes effect with the caller's next touch frame.
    TouchFrames(1);
    Touch(id, TouchPhase::Up);
  }
  bool Shown(const std::string& id) {
    engine::TouchControls& tc = InputDevices::touchControls();
    return tc.ButtonShown(*tc.FindButton(id));
  }
};

TEST_F(SwordTouchTest, TheButtonsSwingBlockAndThrowOnlyWithTheSwordInHand) {
  BuildWithSword();
  // The buttons' visibility is only brought up to date by running a frame.
  TouchFrames(1);
  for (const char* id : {"attack", "block", "throw"}) EXPECT_FALSE(Shown(id)) << id;
  TapButton("block");
  EXPECT_FALSE(sword()->blocking) << "a hidden button presses nothing";

  HoldSword();
  TouchFrames(1);
  for (const char* id : {"attack", "block", "throw"}) EXPECT_TRUE(Shown(id)) << id;

  TapButton("attack");
  // Which of the two swings comes is random and this test sets no seed, so either will do.
  EXPECT_TRUE(State() == "Swing1" || State() == "Swing2") << State();
  UntilIdle();

  Touch("block", TouchPhase::Down);
  TouchFrames(2);
  EXPECT_TRUE(sword()->IsBlocking());
  EXPECT_EQ(State(), "Block");
  Touch("block", TouchPhase::Up);
  TouchFrames(1);
  EXPECT_FALSE(sword()->blocking);
  UntilIdle();

  TapButton("throw");
  EXPECT_EQ(State(), "Throw");
  // 0.6 s covers the part of the animation before the sword leaves the hand.
  TouchFrames(30);
  EXPECT_FALSE(sword()->pickedUp);
  EXPECT_EQ(engine::FindObjectsOfType<LooseSword>().size(), 1u);
  for (const char* id : {"attack", "block", "throw"}) EXPECT_FALSE(Shown(id)) << id << " hides once thrown";
}

}  // namespace
}  // namespace game::testing
