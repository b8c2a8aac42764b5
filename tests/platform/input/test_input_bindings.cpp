// The player's rebinding over the file's controls: applied at once through the real devices,
// stored under "bindings", laid over the map again at the next start, and refused for the keys
// the game keeps for itself.
#include "input_fixture.h"
#include "platform/core/prefs.h"
#include "platform/input/input_bindings.h"

namespace sbtest {
namespace {

using engine::Input;
using engine::InputBindings;
using engine::InputDevices;

// Key and Pad inject one event and run a frame at once, so the line after them can already read
// the result. A test that needs two events in one frame has to inject them itself.
class InputBindingsTest : public InputDevicesTest {
 protected:
  void Key(const std::string& k, bool down) {
    InputDevices::InjectKey(k, down);
    Frame();
  }
  void Pad(const std::string& b, bool down) {
    InputDevices::InjectGamepadButton(0, b, down);
    Frame();
  }
};

TEST_F(InputBindingsTest, AKeyRebindingActsAtOnceAndIsStored) {
  ASSERT_TRUE(InputBindings::BindKey("Jump", "J"));
  Key("J", true);
  EXPECT_TRUE(Input::GetButton("Jump"));
  // A key can press a button of its own name besides its control, as Escape does for Cancel and
  // Escape. A rebound key gives that up.
  EXPECT_FALSE(Input::GetButton("J")) << "the chosen key gives the control alone";
  Key("J", false);
  Key("Space", true);
  EXPECT_FALSE(Input::GetButton("Jump")) << "the old key no longer jumps";
  Key("Space", false);
  EXPECT_EQ(InputBindings::KeysFor(InputDevices::map(), "Jump"), std::vector<std::string>{"J"});
  // The search expects the pair as compact JSON, with no space after the comma.
  EXPECT_NE(engine::Prefs::GetString(InputBindings::kPrefsKey).find("\"Jump\",\"J\""), std::string::npos);

  // The next start: the stored choices are laid over the file's map again.
  InputDevices::Shutdown();
  // Prefs are not cleared in between. The file has Space on Jump, so J can only come back from the
  // stored text.
  ASSERT_TRUE(InputDevices::Init());
  Key("J", true);
  EXPECT_TRUE(Input::GetButton("Jump"));
  Key("J", false);
}

TEST_F(InputBindingsTest, AControlNamedByItsKeyMovesToo) {
  // The sword's throw is read as the key name "F".
  ASSERT_TRUE(InputBindings::BindKey("F", "G"));
  // The old key has to fall silent even under its own name, or F would still throw although G has
  // taken over.
  Key("F", true);
  EXPECT_FALSE(Input::GetButton("F")) << "F no longer throws";
  Key("F", false);
  Key("G", true);
  EXPECT_TRUE(Input::GetButton("F"));
  Key("G", false);
  // A key taken from another control leaves that control without it.
  ASSERT_TRUE(InputBindings::BindKey("Use", "Left Ctrl"));
  // Crouch had C and Left Ctrl and loses only the key that was taken. Use gives up its former E,
  // because a binding replaces the control's whole list of keys.
  EXPECT_EQ(InputBindings::KeysFor(InputDevices::map(), "Crouch"), std::vector<std::string>{"C"});
  EXPECT_EQ(InputBindings::KeysFor(InputDevices::map(), "Use"), std::vector<std::string>{"Left Ctrl"});
}

TEST_F(InputBindingsTest, MouseAndPadButtonsRebind) {
  // Bindings name mouse buttons with "Mouse" in front, while the injected events below use the
  // bare name.
  ASSERT_TRUE(InputBindings::BindKey("Fire2", "Mouse Middle"));
  InputDevices::InjectMouseButton("Right", true, {10, 10});
  Frame();
  EXPECT_FALSE(Input::GetButton("Fire2"));
  InputDevices::InjectMouseButton("Right", false, {10, 10});
  InputDevices::InjectMouseButton("Middle", true, {10, 10});
  Frame();
  EXPECT_TRUE(Input::GetButton("Fire2"));
  InputDevices::InjectMouseButton("Middle", false, {10, 10});

  InputDevices::InjectGamepadConnected(0, true);
  ASSERT_TRUE(InputBindings::BindPadButton("Jump", "rightshoulder"));
  Pad("a", true);
  EXPECT_FALSE(Input::GetButton("Jump"));
  Pad("a", false);
  Pad("rightshoulder", true);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButton("F")) << "the bumper threw the sword before; now it only jumps";
  Pad("rightshoulder", false);
  // F was on both y and the right bumper; taking the bumper for Jump leaves it y.
  EXPECT_EQ(InputBindings::PadButtonsFor(InputDevices::map(), "F"), std::vector<std::string>{"y"});

  // The reset has to reach the stored text and the live map together: the checks below run without
  // a new Init and cover the pad and the mouse.
  InputBindings::ResetAll();
  EXPECT_FALSE(engine::Prefs::HasKey(InputBindings::kPrefsKey));
  EXPECT_EQ(InputBindings::PadButtonsFor(InputDevices::map(), "Jump"), std::vector<std::string>{"a"});
  EXPECT_EQ(InputBindings::KeysFor(InputDevices::map(), "Fire2"), std::vector<std::string>{"Mouse Right"});
}

TEST_F(InputBindingsTest, KeysTheGameKeepsAreRefused) {
  for (const char* key : {"W", "Left", "Tab", "F11", "Escape"}) {
    // Declared inside the loop, so each refused key has to give a reason of its own.
    std::string why;
    EXPECT_FALSE(InputBindings::BindKey("Jump", key, &why)) << key;
    EXPECT_FALSE(why.empty()) << key;
  }
  std::string why;
  EXPECT_FALSE(InputBindings::BindPadButton("Jump", "back", &why));
  // A refusal leaves nothing behind, neither in the current choices nor in the prefs, so the next
  // start cannot bring it back.
  EXPECT_TRUE(InputBindings::current().keys.empty());
  EXPECT_FALSE(engine::Prefs::HasKey(InputBindings::kPrefsKey));
}

TEST_F(InputBindingsTest, TheCaptureTakesTheNextPressAndEscapeCancels) {
  std::string taken = "-";
  // The callback writes to taken through a reference and has run by the time Key returns, so the
  // value can be checked straight away.
  InputBindings::CaptureNextKey([&](const std::string& k) { taken = k; });
  Key("Space", true);
  EXPECT_EQ(taken, "Space");
  EXPECT_FALSE(Input::GetButton("Jump")) << "the captured press is not game input";
  Key("Space", false);
  InputBindings::CaptureNextKey([&](const std::string& k) { taken = k; });
  Key("Escape", true);
  // A cancel calls back too, with an empty string; without that call taken would still be "Space".
  EXPECT_EQ(taken, "") << "cancelled";
  EXPECT_FALSE(Input::GetButton("Cancel")) << "and the Escape did not pause";
  Key("Escape", false);
  // The capture is set before the pad is plugged in and has to wait for its first button.
  InputBindings::CaptureNextPadButton([&](const std::string& b) { taken = b; });
  InputDevices::InjectGamepadConnected(0, true);
  Pad("x", true);
  EXPECT_EQ(taken, "x");
  Pad("x", false);
}

TEST_F(InputBindingsTest, AStoredTextThatIsNoRebindingIsIgnored) {
  // The texts go wrong in four ways: no JSON at all, a number in place of the list, a pair without
  // its second half, and a number in place of the button's name.
  for (const char* text : {"not json", "{\"keys\": 3}", "{\"keys\": [[\"Jump\"]]}", "{\"pad\": [[\"Jump\", 4]]}"}) {
    SCOPED_TRACE(text);
    // Writing to the prefs directly goes past the checks in BindKey, so loading has to cope with
    // such text by itself. Init still has to succeed, with the file's controls in force.
    engine::Prefs::SetString(InputBindings::kPrefsKey, text);
    InputDevices::Shutdown();
    ASSERT_TRUE(InputDevices::Init());
    EXPECT_TRUE(InputBindings::current().keys.empty());
    EXPECT_EQ(InputBindings::KeysFor(InputDevices::map(), "Jump"), std::vector<std::string>{"Space"});
  }
}

}  // namespace
}  // namespace sbtest
