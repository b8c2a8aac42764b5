#pragma once
// The touch-control input layer the game reads by name: axes, buttons and
// keys (held, pressed this frame, released this frame). Sources (keyboard and
// mouse, gamepads, on-screen touch controls, a replayed script, tests) each
// feed their own state; the layer merges them once per frame, and once more
// before every fixed step. Read inside a fixed step (FixedUpdate) the layer
// answers from the step's merge: "pressed" and "released" then mean since the
// previous step, so a tap that falls between two steps is seen by exactly one
// step however many frames pass between them, and a press seen by one step is
// not seen again by the next one run in the same frame.
#include <map>
#include <set>
#include <string>

#include "platform/math/mathf.h"

namespace engine {

class InputSource {
 public:
  void Press(const std::string& name);
  void Release(const std::string& name);
  void SetAxis(const std::string& name, float value) { axes[name] = value; }
  bool IsHeld(const std::string& name) const { return held.count(name) != 0; }
  void Clear();

  std::map<std::string, float> axes;
  std::set<std::string> held;
  std::set<std::string> pressed;   // since the last merge
  std::set<std::string> released;  // since the last merge
  std::set<std::string> stepPressed;   // since the last fixed step's merge
  std::set<std::string> stepReleased;  // since the last fixed step's merge
};

class Input {
 public:
  // Axes "Horizontal", "Vertical" (clamped to [-1, 1]) and "Mouse X", "Mouse Y" (per-frame deltas,
  // names starting with "Mouse" are not clamped). Axes are raw: GetAxis equals GetAxisRaw.
  static float GetAxis(const std::string& name) { return GetAxisRaw(name); }
  static float GetAxisRaw(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  // Keys share the name space of buttons ("F", "R", "Tab", "Escape").
  static bool GetKey(const std::string& name) { return GetButton(name); }
  static bool GetKeyDown(const std::string& name) { return GetButtonDown(name); }
  static bool GetKeyUp(const std::string& name) { return GetButtonUp(name); }
  static bool anyKeyDown();

  // Screen position of the mouse or the last touch, in pixels from the top-left.
  static inline Vector2 mousePosition{0.0f};

  // The named source's state ("keyboard", "gamepad", "touch", "script", "test").
  static InputSource& Source(const std::string& id);
  // Merges every source into this frame's state; called once a frame, before the frame's updates.
  static void BeginFrame();
  // Merges every source into the fixed step's state; called before every fixed step.
  static void BeginFixedStep();
  static void Reset();
};

}  // namespace engine
