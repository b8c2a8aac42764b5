#pragma once
// Keyboard and mouse feeding Input::Source("keyboard"): mapped keys press their buttons, keys
// also report their own names ("F", "R", "Tab", "Escape"), key axes sum to "Horizontal" and
// "Vertical", and mouse motion gives "Mouse X"/"Mouse Y" (pixels this frame x lookScale,
// "Mouse Y" positive up). Key names are SDL scancode names (physical positions: "W", "Space",
// "Left Ctrl", "Up").
#include <set>
#include <string>

#include "platform/input/input_map.h"

namespace engine {

class KeyboardMouse {
 public:
  explicit KeyboardMouse(const InputMap* map) : map_(map) {}
  void SetMap(const InputMap* map) { map_ = map; }

  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  void MouseButton(const std::string& button, bool down);
  void MouseMotion(float dx, float dy) { dx_ += dx; dy_ += dy; }
  // Forgets the motion gathered since the last Update (the cursor was free while it moved).
  void DropMotion() { dx_ = dy_ = 0; }
  // Writes this frame's axes; `look` false drops the motion (a menu owns the pointer).
  void Update(bool look);
  // Releases everything (focus lost).
  void ReleaseAll();
  bool IsKeyHeld(const std::string& key) const { return keys_.count(key) != 0; }

 private:
  void Refresh(const std::string& button);
  const InputMap* map_;
  std::set<std::string> keys_, mouse_;
  float dx_ = 0, dy_ = 0;
};

}  // namespace engine
