#pragma once
// The controls as data (data/input.json, see docs/input.md): which keys, mouse buttons and
// gamepad buttons/axes give which named buttons and axes, and the layout of the on-screen
// touch controls.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/math/mathf.h"

namespace engine {

class DataValue;

struct AxisContribution {
  std::string axis;
  float value = 1.0f;   // key: the axis value while held; gamepad: the scale (negative inverts)
  float rate = 0.0f;    // gamepad only: > 0 makes a look axis, units per second at full tilt
  float exponent = 1.0f;  // gamepad only: response curve after the dead zone
};

struct TouchButtonLayout {
  std::string id;        // "jump", "attack", ... (OnScreenControl components name it)
  std::string input;     // the button or key it holds ("Jump", "Fire1", "F", "Cancel")
  std::string label;
  Vector2 anchor{1.0f, 1.0f};   // fraction of the safe area
  Vector2 position{0.0f, 0.0f}; // offset from the anchor, reference units
  float radius = 90.0f;         // reference units
  // Where it sits on a portrait screen (a safe area taller than wide), when given.
  bool hasPortrait = false;
  Vector2 portraitAnchor{1.0f, 1.0f};
  Vector2 portraitPosition{0.0f, 0.0f};
  bool linked = false;          // shown only while an active OnScreenControl names it
  bool hidden = false;          // starts hidden until the game shows it (InputDevices::ShowTouchButton)
};

struct TouchLayout {
  Vector2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  float left = 0, top = 0, right = 0, bottom = 0;  // minimum safe-area insets, reference units
  float opacity = 0.5f;
  // Move stick: a press in `stickZone` (fractions of the safe area: x0, y0, x1, y1) puts the
  // stick's centre under the finger.
  Vector4 stickZone{0.0f, 0.3f, 0.45f, 1.0f};
  float stickRadius = 150.0f;
  float stickDeadZone = 0.1f;
  Vector2 stickRest{260.0f, -260.0f};  // where the idle stick is drawn, from the safe area's bottom-left
  Vector2 stickRestPortrait{200.0f, -230.0f};  // the same on a portrait screen
  // Look drag: "Mouse X"/"Mouse Y" = finger motion in reference units x lookScale ("Mouse Y" up).
  Vector4 lookZone{0.45f, 0.0f, 1.0f, 1.0f};
  float lookScale = 0.15f;
  std::vector<TouchButtonLayout> buttons;
};

struct InputMap {
  std::map<std::string, std::vector<std::string>> keyButtons;         // key name -> buttons
  std::map<std::string, std::vector<AxisContribution>> keyAxes;       // key name -> axis values
  bool reportKeyNames = true;                                         // keys also report their own name
  std::set<std::string> silentKeys;  // keys that do not report their own name (a rebound "F")
  std::map<std::string, std::vector<std::string>> mouseButtons;       // "Left", "Right", "Middle"
  float mouseLookScale = 0.1f;                                        // "Mouse X/Y" per pixel of motion
  bool invertMouseY = false;
  std::map<std::string, std::vector<std::string>> padButtons;         // "a", "start", "righttrigger"
  std::map<std::string, std::vector<AxisContribution>> padAxes;       // "leftx", "righty"
  float padDeadZone = 0.2f;
  float triggerThreshold = 0.5f;
  TouchLayout touch;

  // Reads the JSON form; false with `error` naming the JSON path on bad data.
  static bool Parse(const DataValue& j, InputMap& out, std::string& error);
  // The same from the text of an input file; errors start with `label`.
  static bool ParseText(const std::string& text, const std::string& label, InputMap& out, std::string& error);
  static bool Load(const std::string& dataPath, InputMap& out, std::string& error);
};

}  // namespace engine
