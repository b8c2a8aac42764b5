/*
 * Keeps the sets of held keys and mouse buttons and derives the "keyboard" source's buttons and
 * axes from them. Button changes go out at once through Refresh, while axes and gathered motion
 * wait for Update. Releases look up the current map, so ReleaseAll belongs before SetMap.
 */
#include "platform/input/keyboard_mouse.h"

#include <algorithm>
#include <map>

#include "platform/input/input.h"

namespace engine {
namespace {
InputSource& Src() { return Input::Source("keyboard"); }
}  // namespace

// Works the state out afresh from both held sets, so a button mapped to two keys stays pressed
// until the second is let go.
void KeyboardMouse::Refresh(const std::string& button) {
  bool held = false;
  for (const std::string& k : keys_) {
    auto it = map_->keyButtons.find(k);
    if (it != map_->keyButtons.end() && std::count(it->second.begin(), it->second.end(), button)) held = true;
    if (map_->reportKeyNames && k == button && !map_->silentKeys.count(k)) held = true;
  }
  for (const std::string& b : mouse_) {
    auto it = map_->mouseButtons.find(b);
    if (it != map_->mouseButtons.end() && std::count(it->second.begin(), it->second.end(), button)) held = true;
  }
  if (held)
    Src().Press(button);
  else
    Src().Release(button);
}

void KeyboardMouse::KeyDown(const std::string& key) {
  // A key already in the set is a repeat and must not press again.
  if (!keys_.insert(key).second) return;
  if (map_->reportKeyNames) Refresh(key);
  if (auto it = map_->keyButtons.find(key); it != map_->keyButtons.end())
    for (const std::string& b : it->second) Refresh(b);
}

void KeyboardMouse::KeyUp(const std::string& key) {
  if (!keys_.erase(key)) return;
  if (map_->reportKeyNames) Refresh(key);
  if (auto it = map_->keyButtons.find(key); it != map_->keyButtons.end())
    for (const std::string& b : it->second) Refresh(b);
}

void KeyboardMouse::MouseButton(const std::string& button, bool down) {
  if (down ? !mouse_.insert(button).second : !mouse_.erase(button)) return;
  if (auto it = map_->mouseButtons.find(button); it != map_->mouseButtons.end())
    for (const std::string& b : it->second) Refresh(b);
}

void KeyboardMouse::Update(bool look) {
  std::map<std::string, float> axes;
  for (auto& [key, list] : map_->keyAxes)
    for (const AxisContribution& c : list) axes[c.axis] += 0.0f;  // every mapped axis is written, 0 when idle
  for (const std::string& k : keys_)
    if (auto it = map_->keyAxes.find(k); it != map_->keyAxes.end())
      for (const AxisContribution& c : it->second) axes[c.axis] += c.value;
  // With two keys for +1 held the sum is 2 and is cut to 1; opposite keys cancel to 0.
  for (auto& [name, v] : axes) Src().SetAxis(name, std::clamp(v, -1.0f, 1.0f));
  const float s = map_->mouseLookScale;
  Src().SetAxis("Mouse X", look ? dx_ * s : 0.0f);
  Src().SetAxis("Mouse Y", look ? (map_->invertMouseY ? dy_ : -dy_) * s : 0.0f);
  // Cleared even when look is false, so motion made in a menu does not turn the view later.
  dx_ = dy_ = 0;
}

void KeyboardMouse::ReleaseAll() {
  // KeyUp erases from keys_, so the loop needs a copy.
  const auto keys = keys_;
  for (const std::string& k : keys) KeyUp(k);
  const auto buttons = mouse_;
  for (const std::string& b : buttons) MouseButton(b, false);
  dx_ = dy_ = 0;
}

}  // namespace engine
