#pragma once
// The real input devices: keyboard and mouse, gamepads and the on-screen touch controls, fed
// from SDL events and routed between the UI widgets and the game's input layer. The window layer
// forwards every SDL event to HandleEvent; the frame's input hook calls BeginFrame just before
// Input::BeginFrame. Tests and tools inject events through the Inject* calls, which take the same
// paths as device events.
#include <string>

#include "platform/input/input_map.h"
#include "platform/math/mathf.h"

namespace engine {

class TouchControls;

enum class TouchPhase { Down, Move, Up };

class InputDevices {
 public:
  // Loads data/input.json (an error keeps the built-in map and is logged); safe to call again.
  static bool Init(std::string* error = nullptr);
  static void Shutdown();
  // Starts SDL's game-controller subsystem (windowed runs); pads then arrive as hot-plug events.
  static void OpenGamepads();
  static const InputMap& map();
  // Takes `map` as the file's controls; the player's rebinding (InputBindings) is laid over it.
  static void SetMap(const InputMap& map);
  // The map as given, without the rebinding.
  static const InputMap& baseMap();
  // Lays the current rebinding over the map again (InputBindings calls this after a change).
  static void RefreshBindings();

  // One SDL event (an SDL_Event*, passed opaquely so no SDL type leaks out). True when it was input.
  static bool HandleEvent(const void* sdlEvent);
  // Once per frame, before Input::BeginFrame: axes of this frame, cursor capture, text input.
  static void BeginFrame(float unscaledDeltaTime);
  static void SetScreenSize(int width, int height);
  // Draws the touch controls through the UI (added as a UI overlay by Init).
  static TouchControls& touchControls();

  // On-screen controls: shown once a touch arrives or when forced (--touch), and hidden while a
  // screen with interactive widgets (menu, pause, console) is up.
  static inline bool forceTouchControls = false;
  // Draws the on-screen controls over everything, taking no touches (the settings screen's touch
  // page shows the size and opacity being chosen).
  static inline bool previewTouchControls = false;
  static bool touchControlsShown();
  static bool touchUsed();
  // The device the player used last (a key or a mouse button, a pad button, a touch), so that
  // prompts name the input of the device in hand.
  enum class Device { KeyboardMouse, Gamepad, Touch };
  static Device lastDevice();
  // For this long (seconds of real time) after a screen with buttons comes up during play, a
  // press on its widgets does nothing: a click or tap meant for the game as the screen appeared
  // (an attack at the moment of death) does not press the button that appeared under it.
  static constexpr double kScreenGuard = 0.3;
  // Shows or hides the on-screen button with this id (data/input.json) whatever its data says, for
  // buttons whose action comes and goes (the sword's BLOCK and THROW while it is held). Holds until
  // called again or the scene changes; then the data's "hidden" / "linked" rule applies again.
  static void ShowTouchButton(const std::string& id, bool shown);

  // Injection (tests, tools): same handling as real events.
  static void InjectKey(const std::string& scancodeName, bool down);
  static void InjectText(const std::string& utf8);
  static void InjectMouseMotion(float dx, float dy);
  static void InjectMouseButton(const std::string& button, bool down, Vector2 pos);
  static void InjectTouch(TouchPhase phase, long fingerId, Vector2 screenPos);
  static void InjectGamepadConnected(int pad, bool connected);
  static void InjectGamepadButton(int pad, const std::string& button, bool down);
  static void InjectGamepadAxis(int pad, const std::string& axis, float value);
};

}  // namespace engine
