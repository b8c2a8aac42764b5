// Widgets loaded from scene data, pressed and dragged by injected touches and the mouse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/input/input_devices.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Stands in for a game component whose methods widgets call by name.
class MenuProbe : public Component {
 public:
  // Calls in the order they arrived, with their arguments as text, so tests can check order and
  // values together. std::to_string writes floats with six decimals, hence strings such as "Volume
  // 2.000000".
  std::vector<std::string> calls;
  void LoadLevel(int n) { calls.push_back("LoadLevel " + std::to_string(n)); }
  void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
  // Takes no argument although the slider that calls it has a value to pass, so it covers handlers
  // that ignore the value.
  void Sensitivity() { calls.push_back("Sensitivity"); }
  void RunCommand(const std::string& s) { calls.push_back("RunCommand " + s); }
};
// Registration lets scene data name the type and its methods as strings. A binding to a method not
// listed here fails to load, as "Nope" does in BadBindingsAreLoadErrors.
SB_REGISTER_COMPONENT(MenuProbe, engine::Component) {
  SB_METHOD(LoadLevel);
  SB_METHOD(Volume);
  SB_METHOD(Sensitivity);
  SB_METHOD(RunCommand);
}

// Play covers x 100..500, y 100..220. Volume covers x 100..1100, y 400..460, so 100 pixels are one
// unit of its value. Console is a strip 60 high along the bottom edge, y 1020..1080. LoadLevel
// gets the fixed argument 2, while Volume and RunCommand get the slider's value and the submitted
// text.
const char* kScene = R"({"objects": [
  {"name": "Menu", "children": [{"name": "Manager", "components": [{"type": "MenuProbe"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [400, 120]},
      {"type": "Image", "color": [0.2, 0.2, 0.2, 1]},
      {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 2}]}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 400], "sizeDelta": [1000, 60]},
      {"type": "Slider", "min": 0, "max": 10, "value": 5, "onValueChanged": [
        {"target": "Menu/Manager", "component": "MenuProbe", "method": "Volume"},
        {"target": "Menu/Manager", "component": "MenuProbe", "method": "Sensitivity"}]}]},
    {"name": "Console", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 60]},
      {"type": "InputField", "onSubmit": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "RunCommand"}]}]}
  ]}
]})";

// Loads a scene from a JSON string, injects device events at screen positions and reads what
// reached the probe component. Widgets respond as soon as an event is injected; tests call Frame
// only where they also ask what the game's Input sees.
class UIWidgets : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    Application::SetDataPath(SB_DATA_DIR);
    Time::Reset();
    Input::Reset();
    InputDevices::Init();
    // Matching the canvas reference size lets tests use the scene's coordinates as touch positions
    // unchanged.
    InputDevices::SetScreenSize(1920, 1080);  // one pixel per reference unit
    ASSERT_TRUE(Load(kScene, &error)) << error;
    // Points into the loaded scene, so it has to be looked up again after loading another one.
    probe = GameObject::Find("Menu/Manager")->GetComponent<MenuProbe>();
  }
  void TearDown() override {
    // The world goes first, while the input and UI systems its widgets use are still up.
    World::Get().Shutdown();
    InputDevices::Shutdown();
    UISystem::Shutdown();
    Input::Reset();
    std::string e;
    SceneLoader::InitProjectData(e);  // the project's scene builder again
    sbtest::EngineTest::TearDown();
  }
  static bool Load(const std::string& text, std::string* err) {
    // The world keeps this builder after Load returns, so the text is captured by value. The
    // builder ignores the requested scene name and always builds from that text, which is why
    // TearDown puts the project's builder back.
    World::Get().SetSceneBuilder([text](const std::string&, Scene& scene, std::string& e) {
      return SceneLoader::LoadSceneText(text, "scenes/UITest.json", scene, e);
    });
    return World::Get().LoadSceneNow("UITest", -1, err);
  }
  // The game's frame hook: devices write this frame's state, then the layer merges it.
  void Frame() {
    InputDevices::BeginFrame(1.0f / 60.0f);
    Input::BeginFrame();
  }
  void Tap(long finger, Vector2 at) {
    // Both events come without a frame between them, which is enough for a click.
    InputDevices::InjectTouch(TouchPhase::Down, finger, at);
    InputDevices::InjectTouch(TouchPhase::Up, finger, at);
  }

  std::string error;
  MenuProbe* probe = nullptr;
};

TEST_F(UIWidgets, TouchOnAButtonCallsItsBoundMethodWithItsArgument) {
  // Inside Play, whose binding carries the argument 2.
  Tap(7, {300, 160});
  ASSERT_EQ(probe->calls.size(), 1u);
  EXPECT_EQ(probe->calls[0], "LoadLevel 2");
  // A press that slides off before lifting is no click; a press beside the button is nothing.
  InputDevices::InjectTouch(TouchPhase::Down, 8, {300, 160});
  // x = 900 is past the button's right edge at 500, so the finger lifts outside it.
  InputDevices::InjectTouch(TouchPhase::Move, 8, {900, 160});
  InputDevices::InjectTouch(TouchPhase::Up, 8, {900, 160});
  // Starts 100 pixels to the right of the button.
  Tap(9, {600, 160});
  EXPECT_EQ(probe->calls.size(), 1u);
  // The mouse presses buttons too, and a click on a button is not "Fire1".
  InputDevices::InjectMouseButton("Left", true, {150, 150});
  // The button is still held here, so the game would see "Fire1" if the widget had not taken the
  // press.
  Frame();
  EXPECT_FALSE(Input::GetButton("Fire1"));
  InputDevices::InjectMouseButton("Left", false, {150, 150});
  // The second call comes on release, not on press.
  EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(UIWidgets, TouchPressOnAWidgetIsNotATouchControl) {
  // A static switch, set back at the end so that later tests do not inherit it.
  InputDevices::forceTouchControls = true;
  InputDevices::InjectTouch(TouchPhase::Down, 1, {300, 160});
  Frame();
  EXPECT_FALSE(InputDevices::touchControlsShown()) << "controls hide while a menu is up";
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  InputDevices::InjectTouch(TouchPhase::Up, 1, {300, 160});
  InputDevices::forceTouchControls = false;
}

TEST_F(UIWidgets, SliderDraggedByTouchChangesItsValueAndCallsItsHandlers) {
  Slider* s = GameObject::Find("Canvas/Volume")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(s->value, 5.0f);
  // (300 - 100) / 1000 of the range 0..10 is 2.
  InputDevices::InjectTouch(TouchPhase::Down, 3, {100 + 200, 430});  // jumps to 2
  EXPECT_FLOAT_EQ(s->value, 2.0f);
  // y = 470 is below the bar's end at 460, but a drag that began on the slider keeps hold of it.
  InputDevices::InjectTouch(TouchPhase::Move, 3, {100 + 750, 470});  // drags to 7.5, off the bar vertically
  EXPECT_FLOAT_EQ(s->value, 7.5f);
  InputDevices::InjectTouch(TouchPhase::Move, 3, {5000, 430});  // past the end: clamped
  EXPECT_FLOAT_EQ(s->value, 10.0f);
  InputDevices::InjectTouch(TouchPhase::Up, 3, {5000, 430});
  // One pair of calls for each change of value, in the order the scene lists the handlers. Lifting
  // the finger adds none.
  const std::vector<std::string> want = {"Volume 2.000000", "Sensitivity", "Volume 7.500000", "Sensitivity",
                                         "Volume 10.000000", "Sensitivity"};
  EXPECT_EQ(probe->calls, want);
  // Whole numbers round; setting the same value again calls nothing.
  s->wholeNumbers = true;
  probe->calls.clear();
  // From 10 this rounds to 3 and calls both handlers. The next value, 3.2, also rounds to 3, so
  // nothing changes and the count stays at 2.
  s->SetValue(3.4f);
  s->SetValue(3.2f);
  EXPECT_FLOAT_EQ(s->value, 3.0f);
  EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(UIWidgets, InputFieldTypesDeletesAndSubmitsOnEnter) {
  InputField* f = GameObject::Find("Canvas/Console")->GetComponent<InputField>();
  f->ActivateInputField();
  ASSERT_TRUE(f->isFocused());
  // Characters arrive as text events, separate from keys. That is why the F key pressed further
  // down adds no letter to the field.
  InputDevices::InjectText("fov 90");
  InputDevices::InjectText("剑");
  InputDevices::InjectKey("Backspace", true);  // removes the whole character, not a byte
  InputDevices::InjectKey("Backspace", false);
  // Letters typed into the field do not reach the game; Tab (the console key) still does.
  InputDevices::InjectKey("F", true);
  InputDevices::InjectKey("Tab", true);
  // Both keys are still down when the frame is taken, so the difference between them comes from
  // the focused field.
  Frame();
  EXPECT_FALSE(Input::GetKey("F"));
  EXPECT_TRUE(Input::GetKeyDown("Tab"));
  InputDevices::InjectKey("F", false);
  InputDevices::InjectKey("Tab", false);
  EXPECT_EQ(f->text, "fov 90");
  InputDevices::InjectKey("Return", true);
  // Submitting happens on the key press; no release has been injected yet.
  ASSERT_EQ(probe->calls.size(), 1u);
  EXPECT_EQ(probe->calls[0], "RunCommand fov 90");
  EXPECT_FALSE(f->isFocused());
  // A submit handler may activate the field again (the console does).
  f->onSubmit.AddListener([f](const MethodArg&) { f->ActivateInputField(); });
  f->ActivateInputField();
  InputDevices::InjectKey("Return", true);
  // Holds only if the field gives up its focus before it runs the handlers; the other way round
  // would undo the handler's activation.
  EXPECT_TRUE(f->isFocused());
  // Pressing elsewhere ends editing; pressing the field starts it.
  Tap(4, {1000, 800});
  EXPECT_FALSE(f->isFocused());
  Tap(4, {1000, 1050});
  EXPECT_TRUE(f->isFocused());
  f->gameObject()->SetActive(false);
  // Hiding the object must also end editing, or an unseen field would go on taking keys.
  EXPECT_FALSE(f->isFocused());
}

// A menu column with a button beside the second row, a slider and a screen that can open over it.
const char* kMenu = R"({"objects": [
  {"name": "Menu", "children": [{"name": "Manager", "components": [{"type": "MenuProbe"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Level0", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [760, 300], "sizeDelta": [400, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 1}]}]},
    {"name": "Level1", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [760, 450], "sizeDelta": [400, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 2}]}]},
    {"name": "Side", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [1300, 450], "sizeDelta": [200, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 9}]}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [760, 600], "sizeDelta": [400, 60]},
      {"type": "Slider", "min": 0, "max": 10, "value": 5, "wholeNumbers": true,
       "onValueChanged": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "Volume"}]}]},
    {"name": "Quit", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [760, 720], "sizeDelta": [400, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 0}]}]}
  ]},
  {"name": "Dialog", "active": false, "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
    {"name": "Close", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": 7}]}]}
  ]}
]})";

// The column spans x 760..1160: Level0 at y 300, Level1 at 450, Volume at 600 and Quit at 720,
// with Side to the right of Level1. The test walks it by keys, then by gamepad, opens a dialog
// over it and at last hides all the widgets.
TEST_F(UIWidgets, ArrowKeysAndTheDpadMoveThroughAMenuAndPressItsButtons) {
  ASSERT_TRUE(Load(kMenu, &error)) << error;
  // The new scene replaces the one from SetUp, so the old probe pointer is no longer usable.
  probe = GameObject::Find("Menu/Manager")->GetComponent<MenuProbe>();
  // Looks for the base type, so it finds buttons and the slider alike.
  auto widget = [](const char* path) { return GameObject::Find(path)->GetComponent<Selectable>(); };
  auto key = [&](const char* k) {
    InputDevices::InjectKey(k, true);
    InputDevices::InjectKey(k, false);
  };
  auto pad = [&](const char* b) {
    InputDevices::InjectGamepadButton(0, b, true);
    // The frame comes while the button is held, so the game would see a jump if the menu had not
    // taken the press.
    Frame();
    EXPECT_FALSE(Input::GetButton("Jump")) << b << " reached the game";
    InputDevices::InjectGamepadButton(0, b, false);
  };
  InputDevices::InjectGamepadConnected(0, true);
  Slider* volume = GameObject::Find("Canvas/Volume")->GetComponent<Slider>();
  EXPECT_EQ(UISystem::selected(), nullptr) << "no focus before the keys are used";

  // The first move focuses the first widget in reading order; a press then clicks it.
  key("Down");
  EXPECT_EQ(UISystem::selected(), widget("Canvas/Level0"));
  // The move that brings focus must not press the button as well.
  EXPECT_TRUE(probe->calls.empty());
  key("Return");
  // Moves go by screen position; a slider takes left and right along its bar.
  const std::pair<const char*, const char*> moves[] = {
      {"Down", "Canvas/Level1"}, {"Right", "Canvas/Side"}, {"Right", "Canvas/Side"}, {"Left", "Canvas/Level1"},
      {"Down", "Canvas/Volume"}, {"Right", "Canvas/Volume"}, {"Left", "Canvas/Volume"}, {"Left", "Canvas/Volume"},
      {"Up", "Canvas/Level1"},   {"Down", "Canvas/Volume"},  {"Down", "Canvas/Quit"},  {"Down", "Canvas/Quit"}};
  // A second Right on Side and a second Down on Quit stay put: focus does not wrap round when
  // nothing lies that way. On Volume, left and right change the value and leave the focus where it
  // is.
  for (auto [k, want] : moves) {
    key(k);
    EXPECT_EQ(UISystem::selected(), widget(want)) << k << " should reach " << want;
  }
  // From 5, one step right and two left: 6, 5, 4.
  EXPECT_FLOAT_EQ(volume->value, 4.0f);
  // Space presses too, and is not a jump while the menu is up.
  InputDevices::InjectKey("Space", true);
  // Space is held over Quit, which also gives the "LoadLevel 0" in the list below.
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
  InputDevices::InjectKey("Space", false);

  // A gamepad's d-pad and A do the same.
  pad("dpup");
  // Up from Quit, where the key moves had ended.
  EXPECT_EQ(UISystem::selected(), widget("Canvas/Volume"));
  pad("dpright");
  pad("dpright");
  EXPECT_FLOAT_EQ(volume->value, 6.0f);
  // Up from Volume reaches Level1, so the A button calls LoadLevel with 2.
  pad("dpup");
  pad("a");
  // The whole history in order: Return on Level0, three slider steps by key, Space on Quit, two
  // slider steps by d-pad, then A on Level1.
  const std::vector<std::string> want = {"LoadLevel 1", "Volume 6.000000", "Volume 5.000000", "Volume 4.000000",
                                         "LoadLevel 0", "Volume 5.000000", "Volume 6.000000", "LoadLevel 2"};
  EXPECT_EQ(probe->calls, want);

  // A screen opened over the menu owns the keys; the focus goes to it.
  World::Get().activeScene()->FindByPath("Dialog")->SetActive(true);
  // The direction does not matter here: the focus leaves Level1 for the one widget of the upper
  // canvas.
  key("Up");
  EXPECT_EQ(UISystem::selected(), widget("Dialog/Close"));
  // Close has no neighbour in its own screen, so the focus stays and does not fall through to the
  // menu below.
  key("Down");
  key("Return");
  EXPECT_EQ(probe->calls.back(), "LoadLevel 7");
  // Without a screen of widgets the arrows and Space are the game's again.
  GameObject::Find("Dialog")->SetActive(false);
  GameObject::Find("Canvas")->SetActive(false);
  // Hiding the canvases clears the focus, which hands the keys back to the game.
  EXPECT_EQ(UISystem::selected(), nullptr);
  InputDevices::InjectKey("Up", true);
  InputDevices::InjectKey("Space", true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(Input::GetButton("Jump"));
  InputDevices::InjectKey("Up", false);
  InputDevices::InjectKey("Space", false);
}

// The mouse's hover and the keys' ring never mark two buttons at once: the last device used wins.
TEST_F(UIWidgets, OneFocusMarkAtATimeTheLastDeviceUsedWins) {
  ASSERT_TRUE(Load(kMenu, &error)) << error;
  probe = GameObject::Find("Menu/Manager")->GetComponent<MenuProbe>();
  auto widget = [](const char* path) { return GameObject::Find(path)->GetComponent<Selectable>(); };
  auto marked = [&] {
    std::vector<std::string> out;
    for (const char* path : {"Canvas/Level0", "Canvas/Level1", "Canvas/Side", "Canvas/Quit"})
      if (widget(path)->hovered() || UISystem::selected() == widget(path)) out.push_back(path);
    return out;
  };
  auto key = [&](const char* k) {
    InputDevices::InjectKey(k, true);
    InputDevices::InjectKey(k, false);
  };
  const Vector2 overSide(1400, 500);  // window pixels
  ASSERT_EQ(UISystem::Raycast(overSide), widget("Canvas/Side"));
  UISystem::PointerMove(UISystem::kMousePointer, overSide);
  key("Down");  // focuses what the mouse is on
  key("Left");  // and moves away from it: the hover mark goes with the mouse's turn
  EXPECT_EQ(marked(), std::vector<std::string>{"Canvas/Level1"});
  UISystem::PointerMove(UISystem::kMousePointer, overSide + Vector2(5, 0));
  EXPECT_EQ(marked(), std::vector<std::string>{"Canvas/Side"}) << "the mouse moved: the ring goes";
  key("Return");  // the first press after the mouse focuses, presses nothing yet
  key("Return");
  EXPECT_EQ(marked(), std::vector<std::string>{"Canvas/Side"});
  EXPECT_EQ(probe->calls, std::vector<std::string>{"LoadLevel 9"});
}

// A screen that comes up during play under the cursor or a thumb (the death screen under an
// attack click) takes no press for its first moments, by mouse, touch, keys or pad.
TEST_F(UIWidgets, AScreenThatJustCameUpIgnoresPressesForAMoment) {
  ASSERT_TRUE(Load(kMenu, &error)) << error;
  probe = GameObject::Find("Menu/Manager")->GetComponent<MenuProbe>();
  GameObject::Find("Canvas")->SetActive(false);  // playing: no screen up
  Frame();
  InputDevices::InjectGamepadConnected(0, true);
  const Vector2 overClose(960, 540);
  using Press = std::function<void()>;
  const std::pair<const char*, Press> presses[] = {
      {"mouse", [&] {
         InputDevices::InjectMouseButton("Left", true, overClose);
         InputDevices::InjectMouseButton("Left", false, overClose);
       }},
      {"touch", [&] { Tap(3, overClose); }},
      {"keys", [&] {
         for (int i = 0; i < 2; ++i) {  // focus, then press
           InputDevices::InjectKey("Return", true);
           InputDevices::InjectKey("Return", false);
         }
       }},
      {"pad", [&] {
         for (int i = 0; i < 2; ++i) {
           InputDevices::InjectGamepadButton(0, "a", true);
           InputDevices::InjectGamepadButton(0, "a", false);
         }
       }},
  };
  for (const auto& [device, press] : presses) {
    GameObject* dialog = World::Get().activeScene()->FindByPath("Dialog");
    dialog->SetActive(true);
    UISystem::SetSelected(nullptr);
    press();  // in the frame it came up
    Frame();
    press();
    for (int i = 0; i < 16; ++i) Frame();  // about 0.27 s
    press();
    EXPECT_TRUE(probe->calls.empty()) << device << " pressed the new screen's button";
    Frame();
    Frame();
    press();
    EXPECT_EQ(probe->calls, std::vector<std::string>{"LoadLevel 7"}) << device << " after the guard";
    probe->calls.clear();
    dialog->SetActive(false);
    Frame();
  }
}

TEST_F(UIWidgets, BadBindingsAreLoadErrors) {
  // A binding with a single fault and a piece of the error text it must cause. The first four name
  // a wrong method, type, object and owner in turn; the last passes a string where LoadLevel takes
  // an int.
  struct Case {
    std::string binding, expect;
  } cases[] = {
      {R"({"target": "Menu/Manager", "component": "MenuProbe", "method": "Nope"})", "has no method \"Nope\""},
      {R"({"target": "Menu/Manager", "component": "NoSuchType", "method": "LoadLevel"})", "unknown component type"},
      {R"({"target": "Menu/Nobody", "component": "MenuProbe", "method": "LoadLevel"})", "no object \"Menu/Nobody\""},
      {R"({"target": "Canvas", "component": "MenuProbe", "method": "LoadLevel"})", "has no MenuProbe"},
      {R"({"target": "Menu/Manager", "component": "MenuProbe", "method": "LoadLevel", "arg": "two"})", "argument 1 must be an int"},
  };
  for (const Case& c : cases) {
    // The binding is pasted into the same small scene each time, so the fault can come only from
    // it.
    const std::string scene = R"({"objects": [
      {"name": "Menu", "children": [{"name": "Manager", "components": [{"type": "MenuProbe"}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Button", "onClick": [)" + c.binding + "]}]}]}";
    // Fresh for each case, so an earlier message cannot satisfy the search below.
    std::string err;
    EXPECT_FALSE(Load(scene, &err)) << c.binding;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

}  // namespace
