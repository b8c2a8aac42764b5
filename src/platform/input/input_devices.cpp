#include "platform/input/input_devices.h"

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "platform/core/global_reset.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/cursor.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/input/keyboard_mouse.h"
#include "platform/input/touch_controls.h"
#include "platform/render/window.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

enum class Owner { None, UI, Controls };

struct Devices {
  InputMap base;  // as given (the file's map); `map` is it with the player's rebinding laid over
  InputMap map;
  KeyboardMouse keyboard{&map};
  Gamepads gamepads{&map};
  TouchControls touch{&map.touch};
  std::map<long, Owner> fingers;
  bool mouseOnUI = false;
  bool touchUsed = false;
  bool userReleasedCursor = false;
  // Mouse look was live last frame; the first motion after it comes back is dropped (the grab's
  // warp of the cursor arrives as one large relative move).
  bool looking = true;
  bool dropNextMotion = false;
  int overlay = 0;
  std::map<int, SDL_GameController*> controllers;
  InputDevices::Device last = InputDevices::Device::KeyboardMouse;
  // A screen with buttons that comes up under a press (the death screen under an attack click)
  // takes no press for its first moments: `clock` is the devices' own unscaled time.
  double clock = 0.0;
  double screenSince = -1.0;
  bool screenWasUp = true;
};
// D() may be empty, which lets Shutdown and the scene callback test for the object without
// creating it; Dev() makes it when needed.
std::unique_ptr<Devices>& D() {
  static std::unique_ptr<Devices> d;
  return d;
}
Devices& Dev() {
  if (!D()) D() = std::make_unique<Devices>();
  return *D();
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Built-in controls, used when data/input.json is missing or broken.
InputMap DefaultMap() {
  InputMap m;
  m.keyButtons = {{"Space", {"Jump"}}, {"Left Ctrl", {"Crouch"}}, {"C", {"Crouch"}}, {"E", {"Use"}},
                  {"Escape", {"Cancel"}}, {"T", {"Restart"}}};
  for (auto [k, a, v] : {std::tuple{"D", "Horizontal", 1.0f}, {"Right", "Horizontal", 1.0f},
                         {"A", "Horizontal", -1.0f}, {"Left", "Horizontal", -1.0f}, {"W", "Vertical", 1.0f},
                         {"Up", "Vertical", 1.0f}, {"S", "Vertical", -1.0f}, {"Down", "Vertical", -1.0f}})
    m.keyAxes[k].push_back({a, v});
  m.mouseButtons = {{"Left", {"Fire1"}}, {"Right", {"Fire2"}}};
  return m;
}

std::string MouseButtonName(int b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return "Left";
    case SDL_BUTTON_RIGHT: return "Right";
    case SDL_BUTTON_MIDDLE: return "Middle";
    case SDL_BUTTON_X1: return "X1";
    case SDL_BUTTON_X2: return "X2";
  }
  // Further buttons are named by number, so button 7 becomes "Button7".
  return "Button" + std::to_string(b);
}

// While an input field takes typing, keys type instead of playing: only Tab (the console's key)
// still reaches the game. Releases always go through so nothing sticks.
bool KeyReachesGame(const std::string& key) { return !UISystem::WantsTextInput() || key == "Tab"; }

// True while a screen that came up during play is younger than the guard time. A screen that came
// up since the last frame began counts too (its first frame has not been seen yet).
bool ScreenGuarded() {
  Devices& d = Dev();
  if (d.screenSince >= 0.0 && d.clock - d.screenSince < InputDevices::kScreenGuard) return true;
  return !d.screenWasUp && UISystem::AnyInteractiveVisible();
}

// Keys and pad buttons that move through and press a screen's widgets.
std::optional<NavInput> KeyNav(const std::string& key) {
  if (key == "Up") return NavInput::Up;
  if (key == "Down") return NavInput::Down;
  if (key == "Left") return NavInput::Left;
  if (key == "Right") return NavInput::Right;
  if (key == "Return" || key == "Keypad Enter" || key == "Space") return NavInput::Submit;
  return std::nullopt;
}

std::optional<NavInput> PadNav(const std::string& button) {
  if (button == "dpup") return NavInput::Up;
  if (button == "dpdown") return NavInput::Down;
  if (button == "dpleft") return NavInput::Left;
  if (button == "dpright") return NavInput::Right;
  if (button == "a") return NavInput::Submit;
  return std::nullopt;
}

void Key(const std::string& key, bool down, bool repeat) {
  Devices& d = Dev();
  if (down && !repeat && InputBindings::OfferKey(key)) return;  // the controls screen took it
  if (down) {
    if (d.touchUsed && !repeat) d.touchUsed = false;  // back on the keyboard: hide the touch controls
    if (!repeat) d.last = InputDevices::Device::KeyboardMouse;
    if (key == "Backspace" && UISystem::KeyDown(UISystem::Key::Backspace)) return;
    const std::optional<NavInput> nav = KeyNav(key);
    // Held arrows repeat their move through a menu (and along a slider); nothing else repeats.
    if (repeat && !(nav && *nav != NavInput::Submit && UISystem::Navigate(*nav))) return;
    if (repeat) return;
    if ((key == "Return" || key == "Keypad Enter") && UISystem::KeyDown(UISystem::Key::Enter)) return;
    if (nav == NavInput::Submit && ScreenGuarded() && UISystem::AnyInteractiveVisible()) return;
    if (key == "Escape" && UISystem::KeyDown(UISystem::Key::Escape)) return;
    if (nav && UISystem::Navigate(*nav)) return;  // a menu took it: not game input
    if (key == "Escape") d.userReleasedCursor = true;
    if (KeyReachesGame(key)) d.keyboard.KeyDown(key);
  } else {
    d.keyboard.KeyUp(key);
  }
}

void MouseMotion(float dx, float dy) {
  Devices& d = Dev();
  if (d.dropNextMotion) {
    d.dropNextMotion = false;
    return;
  }
  d.keyboard.MouseMotion(dx, dy);
}

void PadButton(int pad, const std::string& button, bool down) {
  Devices& d = Dev();
  if (down && InputBindings::OfferPadButton(button)) return;  // the controls screen took it
  if (down) d.last = InputDevices::Device::Gamepad;
  if (down) {
    const std::optional<NavInput> nav = PadNav(button);
    if (nav == NavInput::Submit && ScreenGuarded() && UISystem::AnyInteractiveVisible()) return;
    if (nav && UISystem::Navigate(*nav)) return;
  }
  d.gamepads.Button(pad, button, down);
}

void MouseButton(const std::string& button, bool down, Vector2 pos) {
  Devices& d = Dev();
  Input::mousePosition = pos;
  if (down && InputBindings::OfferKey("Mouse " + button)) return;  // the controls screen took it
  if (down) {
    d.last = InputDevices::Device::KeyboardMouse;
    if (button == "Left" && ScreenGuarded() && UISystem::Raycast(pos)) return;  // too soon after it came up
    if (button == "Left" && UISystem::PointerDown(UISystem::kMousePointer, pos)) {
      d.mouseOnUI = true;
      return;
    }
    if (button == "Left" && d.userReleasedCursor) {
      d.userReleasedCursor = false;  // this click only takes the cursor back
      return;
    }
    d.keyboard.MouseButton(button, true);
  } else {
    if (button == "Left" && d.mouseOnUI) {
      d.mouseOnUI = false;
      UISystem::PointerUp(UISystem::kMousePointer, pos);
      return;
    }
    d.keyboard.MouseButton(button, false);
  }
}

void Touch(TouchPhase phase, long id, Vector2 pos) {
  Devices& d = Dev();
  Input::mousePosition = pos;
  if (phase == TouchPhase::Down) {
    d.touchUsed = true;
    d.last = InputDevices::Device::Touch;
    Owner owner = Owner::None;
    if (ScreenGuarded() && UISystem::Raycast(pos))
      return;  // too soon after the screen came up: this finger does nothing
    if (UISystem::PointerDown(id, pos))
      owner = Owner::UI;
    else if (InputDevices::touchControlsShown() && d.touch.FingerDown(id, pos))
      owner = Owner::Controls;
    d.fingers[id] = owner;
    return;
  }
  auto it = d.fingers.find(id);
  if (it == d.fingers.end()) return;
  const Owner owner = it->second;
  if (phase == TouchPhase::Move) {
    // A finger no one took may be dragging a screen's background (a scrolling page).
    if (owner == Owner::UI || owner == Owner::None) UISystem::PointerMove(id, pos);
    if (owner == Owner::Controls) d.touch.FingerMove(id, pos);
    return;
  }
  d.fingers.erase(it);
  if (owner == Owner::UI || owner == Owner::None) UISystem::PointerUp(id, pos);
  if (owner == Owner::Controls) d.touch.FingerUp(id, pos);
}

void OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) return;
  // The added event carries a device index, but removal, button and axis events carry the instance
  // id, so the table is keyed by the latter.
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  Devices& d = Dev();
  // SDL counts the opens of a controller, so this close only undoes the second open and the stored
  // handle keeps working.
  if (d.controllers.count(id)) {
    SDL_GameControllerClose(gc);
    return;
  }
  d.controllers[id] = gc;
  d.gamepads.Connected(id);
  Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?"));
}

void CloseController(int instanceId) {
  Devices& d = Dev();
  if (auto it = d.controllers.find(instanceId); it != d.controllers.end()) {
    SDL_GameControllerClose(it->second);
    d.controllers.erase(it);
    Log::Info("Gamepad disconnected");
  }
  // Outside the test above, so the gamepads hear of the removal even when no handle was stored
  // under this id.
  d.gamepads.Disconnected(instanceId);
}

}  // namespace

bool InputDevices::Init(std::string* error) {
  Devices& d = Dev();
  InputMap loaded;
  std::string err;
  InputBindings::LoadStored();
  if (InputMap::Load("input.json", loaded, err)) {
    SetMap(loaded);
  } else {
    Log::Error("Input map: " + err + " (using the built-in controls)");
    SetMap(DefaultMap());
    if (error) *error = err;
  }
  if (!d.overlay)
    d.overlay = UISystem::AddOverlay([](UIPainter& p) {
      if (touchControlsShown() || previewTouchControls) Dev().touch.Draw(p);
    });
  // What the game showed or hid belongs to its scene.
  static bool resetOnSceneChange = false;
  if (!resetOnSceneChange) {
    resetOnSceneChange = true;
    World::Get().onSceneUnloading().push_back([](Scene*) {
      if (!D()) return;
      D()->touch.ResetShown();
      // A new scene's own screens (the menu) are no surprise under a press.
      D()->screenWasUp = true;
      D()->screenSince = -1.0;
    });
  }
  return err.empty();
}

void InputDevices::Shutdown() {
  if (!D()) return;
  Devices& d = *D();
  if (d.overlay) UISystem::RemoveOverlay(d.overlay);
  // The handles are closed while the controller subsystem is still running, as they are not valid
  // after it quits.
  for (auto& [id, gc] : d.controllers) SDL_GameControllerClose(gc);
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  d.keyboard.ReleaseAll();
  d.touch.ReleaseAll();
  D().reset();
  InputBindings::Clear();
}

void InputDevices::OpenGamepads() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  // On start SDL also posts added events for pads already plugged in, so those are opened through
  // HandleEvent like later ones.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Gamepads unavailable: ") + SDL_GetError());
}

const InputMap& InputDevices::map() { return Dev().map; }

void InputDevices::SetMap(const InputMap& map) {
  Devices& d = Dev();
  // Held inputs are let go while the old map is in place, since the same key may give another
  // button in the new one.
  d.keyboard.ReleaseAll();
  d.touch.ReleaseAll();
  d.base = map;
  d.map = InputBindings::Apply(map, InputBindings::current());
  d.touch.SetLayout(&d.map.touch);
}

const InputMap& InputDevices::baseMap() { return Dev().base; }

void InputDevices::RefreshBindings() {
  Devices& d = Dev();
  d.keyboard.ReleaseAll();
  // Built from base rather than from the current map, so an older choice leaves no trace: when
  // Jump moves from F to G, F again does what the file says.
  d.map = InputBindings::Apply(d.base, InputBindings::current());
  d.touch.SetLayout(&d.map.touch);
}

TouchControls& InputDevices::touchControls() { return Dev().touch; }

void InputDevices::ShowTouchButton(const std::string& id, bool shown) { Dev().touch.SetButtonShown(id, shown); }

bool InputDevices::touchUsed() { return Dev().touchUsed; }

InputDevices::Device InputDevices::lastDevice() { return Dev().touchUsed ? Device::Touch : Dev().last; }

bool InputDevices::touchControlsShown() {
  // An interactive screen hides the controls even when they are forced on.
  return (forceTouchControls || Dev().touchUsed) && !UISystem::AnyInteractiveVisible();
}

void InputDevices::SetScreenSize(int width, int height) {
  // Both need the same size: HandleEvent scales touches by the UI's screen size, and the touch
  // controls receive those pixels.
  Dev().touch.SetScreenSize(Vector2(static_cast<float>(width), static_cast<float>(height)));
  UISystem::SetScreenSize(width, height);
}

void InputDevices::BeginFrame(float dt) {
  Devices& d = Dev();
  const bool menuUp = UISystem::AnyInteractiveVisible();
  if (menuUp) d.touch.ReleaseAll();  // a screen came up under the thumbs: let go of the controls
  d.clock += dt;
  if (menuUp && !d.screenWasUp) d.screenSince = d.clock - dt;  // it came up during the last frame
  if (!menuUp) d.screenSince = -1.0;
  d.screenWasUp = menuUp;
  // The mouse looks only while it is held by the game: never with a menu up, after Escape, on touch
  // or without the window's focus. A free cursor's moves go to the UI alone.
  // With no window on screen (headless, a hidden window, or video left up after a window closed)
  // there is no focus to lose.
  const Window& window = Window::Get();
  const bool focused = !VideoUp() || !window.isOpen() || window.hidden() || SDL_GetKeyboardFocus() != nullptr;
  const bool look = !menuUp && !d.userReleasedCursor && !d.touchUsed && focused;
  if (look && !d.looking) {
    // Taken back: what the free cursor did, and the jump of the grab itself, turn nothing.
    d.keyboard.DropMotion();
    d.dropNextMotion = true;
  }
  d.looking = look;
  d.keyboard.Update(look);
  d.gamepads.Update(dt);
  d.touch.Update();
  if (VideoUp()) {
    // Relative mouse mode exactly while the mouse looks.
    if (static_cast<bool>(SDL_GetRelativeMouseMode()) != look) {
      SDL_SetRelativeMouseMode(look ? SDL_TRUE : SDL_FALSE);
      // The grab's warp comes only when relative mode really began: with no window to grab (video
      // left up after a window closed) SDL refuses it, and every frame would drop a real move.
      if (look && SDL_GetRelativeMouseMode()) d.dropNextMotion = true;
    }
    const bool typing = UISystem::WantsTextInput();
    if (static_cast<bool>(SDL_IsTextInputActive()) != typing) {
      if (typing)
        SDL_StartTextInput();
      else
        SDL_StopTextInput();
    }
  }
}

// True means that the event is used up. Window events return false even when acted on here, which
// lets the caller handle them too.
bool InputDevices::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Devices& d = Dev();
  // SDL gives finger positions as fractions of the window: on an 800 by 600 screen, 0.5 and 0.25
  // become 400 and 150.
  auto windowPx = [](float nx, float ny) {
    const Vector2 s = UISystem::screenSize();
    return Vector2(nx * s.x, ny * s.y);
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Alt+Enter is the window's fullscreen switch, not a press of the focused menu button.
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) return true;
      // A scancode names the key's place on the board, so W, A, S and D stay together on other
      // keyboard layouts.
      Key(SDL_GetScancodeName(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0);
      return true;
    case SDL_TEXTINPUT:
      UISystem::TextInput(e.text.text);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // touches arrive as finger events
      MouseMotion(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      Input::mousePosition = Vector2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      UISystem::PointerMove(UISystem::kMousePointer, Input::mousePosition);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      MouseButton(MouseButtonName(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                  Vector2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Down
                               : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                        : TouchPhase::Move;
      Touch(phase, static_cast<long>(e.tfinger.fingerId), windowPx(e.tfinger.x, e.tfinger.y));
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      // SDL gives null for a button it has no name for; the event is then used up without effect.
      if (name) PadButton(e.cbutton.which, name, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
      // Raw values run from -32768 to 32767, so the lowest one divides to slightly below -1 and is
      // raised to -1.
      if (name) d.gamepads.Axis(e.caxis.which, name, std::max(-1.0f, e.caxis.value / 32767.0f));
      return true;
    }
    case SDL_WINDOWEVENT:
      // Nothing stays held by the keyboard object while another window has the focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.keyboard.ReleaseAll();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetScreenSize(e.window.data1, e.window.data2);
      return false;
    default:
      return false;
  }
}

// These only set the wish. The next BeginFrame applies it to the mouse, and a menu, touch use or
// lost focus still keeps look off after Lock.
void Cursor::Lock() { Dev().userReleasedCursor = false; }
void Cursor::Release() { Dev().userReleasedCursor = true; }
bool Cursor::released() { return Dev().userReleasedCursor; }

// Injected input takes the same path as real events, so a capture or a menu can take it. Repeat is
// false, so each injected down counts as a new press.
void InputDevices::InjectKey(const std::string& key, bool down) { Key(key, down, false); }
void InputDevices::InjectText(const std::string& utf8) { UISystem::TextInput(utf8); }
void InputDevices::InjectMouseMotion(float dx, float dy) { MouseMotion(dx, dy); }
void InputDevices::InjectMouseButton(const std::string& b, bool down, Vector2 pos) { MouseButton(b, down, pos); }
void InputDevices::InjectTouch(TouchPhase phase, long id, Vector2 pos) { Touch(phase, id, pos); }
// Works on the gamepads object alone: no SDL handle is opened and the controllers table stays as
// it is.
void InputDevices::InjectGamepadConnected(int pad, bool connected) {
  if (connected)
    Dev().gamepads.Connected(pad);
  else
    Dev().gamepads.Disconnected(pad);
}
void InputDevices::InjectGamepadButton(int pad, const std::string& b, bool down) { PadButton(pad, b, down); }
// The value is passed on as given, without the scaling and lower limit that HandleEvent applies,
// so it should already lie in -1 to 1.
void InputDevices::InjectGamepadAxis(int pad, const std::string& a, float v) { Dev().gamepads.Axis(pad, a, v); }

SB_GLOBAL_RESET(InputDevices) {
  // The pointer taken for looking, no touch seen yet, nothing under the mouse: a new run's state.
  Devices& d = Dev();
  d.fingers.clear();
  d.mouseOnUI = false;
  d.touchUsed = false;
  d.userReleasedCursor = false;
  d.looking = true;
  d.dropNextMotion = false;
  InputBindings::Clear();
  InputDevices::RefreshBindings();
  InputDevices::previewTouchControls = false;
  InputDevices::forceTouchControls = false;
  InputDevices::touchControls().SetPlayerSize(1.0f);
  InputDevices::touchControls().SetPlayerOpacity(-1.0f);
}

}  // namespace engine
