#pragma once
// The player's own controls over the input map's file (data/input.json): a control (a button such
// as "Jump", or a key name the game reads as such, such as "F") can be moved to another keyboard
// key or mouse button and to another gamepad button. The choices are kept in the stored
// preferences under "bindings" and laid over the file's map whenever the devices take a map, so
// they hold from the next start on.
//
// Rebinding a control replaces every keyboard-and-mouse input (or every pad button) that gave it
// with the one chosen; the chosen input gives that control alone from then on, so a control it
// gave before is left without it (the controls list shows such a control as unbound). A key that
// gave the control by its own name ("F") stops doing so. Movement keys (the keys of an axis),
// Tab (the console), F11 and Escape (which cancels the capture) cannot be chosen.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct InputMap;

class InputBindings {
 public:
  static constexpr const char* kPrefsKey = "bindings";

  // One rebinding: `input` is a key's scancode name, "Mouse Left", "Mouse Right" or "Mouse Middle"
  // for the keyboard; an SDL gamepad button name ("a", "righttrigger") for the pad.
  struct Choice {
    std::string control;
    std::string input;
  };
  struct Set {
    std::vector<Choice> keys;  // in the order made
    std::vector<Choice> pad;
  };

  // `base` with `set` laid over it.
  static InputMap Apply(const InputMap& base, const Set& set);
  // The keyboard keys and mouse buttons ("Mouse Left") that give `control` in `map`, in a stable
  // order; the pad buttons likewise.
  static std::vector<std::string> KeysFor(const InputMap& map, const std::string& control);
  static std::vector<std::string> PadButtonsFor(const InputMap& map, const std::string& control);
  // Why `key` cannot be chosen in `map` (empty when it can).
  static std::string RefuseKey(const InputMap& map, const std::string& key);
  static std::string RefusePadButton(const InputMap& map, const std::string& button);

  // The live set (what the devices' map has laid over the file).
  static const Set& current();
  // Rebind, store, and give the devices the new map. False with `why` when the input is refused.
  static bool BindKey(const std::string& control, const std::string& key, std::string* why = nullptr);
  static bool BindPadButton(const std::string& control, const std::string& button, std::string* why = nullptr);
  // Back to the file's controls; the stored choices are removed.
  static void ResetAll();
  // Reads the stored choices (the devices call this when they take a map). A stored text that is
  // not a set of choices is ignored with a log line.
  static void LoadStored();
  // Forgets the live set without touching the store (tests, shutdown).
  static void Clear();

  // Capture for the controls screen: the next keyboard key or mouse button pressed (or the next
  // pad button) goes to `take` instead of the game or the UI. Escape (or a pad's "back") ends
  // the capture with an empty name. Starting one capture ends the other.
  static void CaptureNextKey(std::function<void(const std::string&)> take);
  static void CaptureNextPadButton(std::function<void(const std::string&)> take);
  static void CancelCapture();
  static bool capturing();
  // Called by the devices: true when the press was taken by a capture.
  static bool OfferKey(const std::string& key);
  static bool OfferPadButton(const std::string& button);

  static std::string ToText(const Set& set);
  static bool FromText(const std::string& text, Set& out, std::string& error);
};

}  // namespace engine
