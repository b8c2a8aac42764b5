/*
 * Keeps the player's choices as ordered pairs of control and input, lays them over a copy of the
 * base map, and turns them to and from JSON text for the preferences. An accepted bind goes
 * through Put into the live set; StoreAndApply then writes that set out and asks the devices to
 * rebuild their map, which brings them back to Apply. Captures live in the same state: the devices
 * offer a new press here first, and a waiting callback consumes it.
 */
#include "platform/input/input_bindings.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/data/json.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_map.h"

namespace engine {
namespace {

// An empty function means that no capture of that kind is waiting.
struct State {
  InputBindings::Set set;
  std::function<void(const std::string&)> takeKey;
  std::function<void(const std::string&)> takePad;
};
State& S() {
  static State s;
  return s;
}

constexpr const char* kMousePrefix = "Mouse ";

// A search backwards from position 0 can match only at the start, so this is a prefix test. "Mouse
// Left" passes and is then cut to "Left", the form in which mouseButtons is keyed.
bool IsMouse(const std::string& input) { return input.rfind(kMousePrefix, 0) == 0; }
std::string MouseButtonOf(const std::string& input) { return input.substr(std::string(kMousePrefix).size()); }

// Takes the control off every input and drops the inputs left with nothing. The loop goes on from
// what erase returns, because the erased iterator is no longer valid.
void Remove(std::map<std::string, std::vector<std::string>>& table, const std::string& control) {
  for (auto it = table.begin(); it != table.end();) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    it = list.empty() ? table.erase(it) : std::next(it);
  }
}

void Put(std::vector<InputBindings::Choice>& list, const std::string& control, const std::string& input) {
  // The newest choice for a control replaces the older one; a choice of the same input for
  // another control stays in the list, as applying it in order gives the same result.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const InputBindings::Choice& c) { return c.control == control; }),
             list.end());
  list.push_back({control, input});
}

// The live set must already hold the change, since both the stored text and the rebuilt map are
// made from it.
void StoreAndApply() {
  Prefs::SetString(InputBindings::kPrefsKey, InputBindings::ToText(S().set));
  Prefs::Save();
  InputDevices::RefreshBindings();
}

}  // namespace

InputMap InputBindings::Apply(const InputMap& base, const Set& set) {
  InputMap m = base;
  // Later choices win an input: with Jump put on F and then Use put on F, the second pass
  // overwrites the entry, so F gives Use alone and Jump has no key. The refusal test reads base,
  // so earlier choices cannot affect it.
  for (const Choice& c : set.keys) {
    if (!RefuseKey(base, c.input).empty()) continue;  // a stored choice the file now forbids
    Remove(m.keyButtons, c.control);
    Remove(m.mouseButtons, c.control);
    m.silentKeys.insert(c.control);  // a key named like the control ("F") stops giving it
    if (IsMouse(c.input)) {
      m.mouseButtons[MouseButtonOf(c.input)] = {c.control};
    } else {
      m.keyButtons[c.input] = {c.control};
      m.silentKeys.insert(c.input);  // and the chosen key gives the control alone, not its own name
    }
  }
  for (const Choice& c : set.pad) {
    if (!RefusePadButton(base, c.input).empty()) continue;
    Remove(m.padButtons, c.control);
    m.padButtons[c.input] = {c.control};
  }
  return m;
}

std::vector<std::string> InputBindings::KeysFor(const InputMap& map, const std::string& control) {
  std::vector<std::string> out;
  // Only a one-character control such as "F" is listed as its own key; a name like "Jump" needs an
  // entry in one of the tables.
  if (map.reportKeyNames && !map.silentKeys.count(control) && control.size() == 1) out.push_back(control);
  for (const auto& [key, list] : map.keyButtons)
    if (std::count(list.begin(), list.end(), control)) out.push_back(key);
  for (const auto& [button, list] : map.mouseButtons)
    if (std::count(list.begin(), list.end(), control)) out.push_back(kMousePrefix + button);
  return out;
}

std::vector<std::string> InputBindings::PadButtonsFor(const InputMap& map, const std::string& control) {
  std::vector<std::string> out;
  for (const auto& [button, list] : map.padButtons)
    if (std::count(list.begin(), list.end(), control)) out.push_back(button);
  return out;
}

std::string InputBindings::RefuseKey(const InputMap& map, const std::string& key) {
  if (key.empty()) return "no key";
  if (key == "Tab") return "Tab opens the console";
  if (key == "F11") return "F11 switches fullscreen";
  if (key == "Escape") return "Escape cancels the choice";
  if (map.keyAxes.count(key)) return key + " moves the player";
  return "";
}

std::string InputBindings::RefusePadButton(const InputMap& map, const std::string& button) {
  if (button.empty()) return "no button";
  if (button == "back") return "Back cancels the choice";
  if (map.padAxes.count(button)) return button + " is a stick";
  return "";
}

const InputBindings::Set& InputBindings::current() { return S().set; }

bool InputBindings::BindKey(const std::string& control, const std::string& key, std::string* why) {
  const std::string refused = RefuseKey(InputDevices::baseMap(), key);
  if (!refused.empty()) {
    if (why) *why = refused;
    return false;
  }
  Put(S().set.keys, control, key);
  StoreAndApply();
  Log::Info("Controls: " + control + " on " + key);
  return true;
}

bool InputBindings::BindPadButton(const std::string& control, const std::string& button, std::string* why) {
  const std::string refused = RefusePadButton(InputDevices::baseMap(), button);
  if (!refused.empty()) {
    if (why) *why = refused;
    return false;
  }
  Put(S().set.pad, control, button);
  StoreAndApply();
  Log::Info("Controls: " + control + " on pad " + button);
  return true;
}

void InputBindings::ResetAll() {
  S().set = {};
  Prefs::DeleteKey(kPrefsKey);
  Prefs::Save();
  InputDevices::RefreshBindings();
}

void InputBindings::LoadStored() {
  S().set = {};
  if (!Prefs::HasKey(kPrefsKey)) return;
  // Parsing fills a local set, and the live one was emptied above, so a bad text leaves the player
  // on the file's controls.
  Set set;
  std::string error;
  if (!FromText(Prefs::GetString(kPrefsKey), set, error)) {
    Log::Warning("Controls: the stored rebinding is ignored: " + error);
    return;
  }
  S().set = std::move(set);
}

void InputBindings::Clear() {
  S().set = {};
  // A capture still waiting is told of its end with an empty name instead of being dropped
  // silently.
  CancelCapture();
}

void InputBindings::CaptureNextKey(std::function<void(const std::string&)> take) {
  CancelCapture();
  S().takeKey = std::move(take);
}

void InputBindings::CaptureNextPadButton(std::function<void(const std::string&)> take) {
  CancelCapture();
  S().takePad = std::move(take);
}

void InputBindings::CancelCapture() {
  // Both callbacks are taken out before either runs. Inside them capturing() is already false, and
  // a new capture started there is not wiped by this call.
  auto key = std::exchange(S().takeKey, nullptr);
  auto pad = std::exchange(S().takePad, nullptr);
  if (key) key("");
  if (pad) pad("");
}

bool InputBindings::capturing() { return S().takeKey || S().takePad; }

bool InputBindings::OfferKey(const std::string& key) {
  if (!S().takeKey && !S().takePad) return false;
  // Escape ends a pad capture as well as a key capture, just as "back" on a pad ends both.
  if (key == "Escape") {
    CancelCapture();
    return true;
  }
  if (!S().takeKey) return false;  // waiting for a pad button: keys go on as usual
  // Emptied before the call, so that take may start the next capture itself.
  auto take = std::exchange(S().takeKey, nullptr);
  take(key);
  return true;
}

bool InputBindings::OfferPadButton(const std::string& button) {
  if (!S().takePad && !S().takeKey) return false;
  if (button == "back") {
    CancelCapture();
    return true;
  }
  if (!S().takePad) return false;
  auto take = std::exchange(S().takePad, nullptr);
  take(button);
  return true;
}

std::string InputBindings::ToText(const Set& set) {
  Json j = {{"keys", Json::array()}, {"pad", Json::array()}};
  // Each choice becomes a two-element array: Jump on F alone gives
  // {"keys":[["Jump","F"]],"pad":[]}.
  for (const Choice& c : set.keys) j["keys"].push_back({c.control, c.input});
  for (const Choice& c : set.pad) j["pad"].push_back({c.control, c.input});
  return j.dump();
}

bool InputBindings::FromText(const std::string& text, Set& out, std::string& error) {
  // The last argument turns parse exceptions off; a broken text gives a discarded value, which the
  // next test catches.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  Set set;
  for (const char* part : {"keys", "pad"}) {
    // A missing part leaves its list empty, while one malformed pair rejects the whole text. The
    // caller's set is written only at the end, so a failure leaves it untouched.
    if (!j.contains(part)) continue;
    if (!j[part].is_array()) {
      error = std::string(part) + ": expected a list";
      return false;
    }
    for (const Json& c : j[part]) {
      if (!c.is_array() || c.size() != 2 || !c[0].is_string() || !c[1].is_string() ||
          c[0].get<std::string>().empty() || c[1].get<std::string>().empty()) {
        error = std::string(part) + ": expected [control, input] pairs of names";
        return false;
      }
      (std::string(part) == "keys" ? set.keys : set.pad).push_back({c[0].get<std::string>(), c[1].get<std::string>()});
    }
  }
  out = std::move(set);
  return true;
}

}  // namespace engine
