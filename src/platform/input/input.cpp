#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/global_reset.h"

namespace engine {
namespace {
struct State {
  std::map<std::string, InputSource> sources;
  std::map<std::string, float> axes;
  std::set<std::string> held, prevHeld, down, up;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void InputSource::Press(const std::string& name) {
  if (held.insert(name).second) pressed.insert(name);
}

void InputSource::Release(const std::string& name) {
  if (held.erase(name)) released.insert(name);
}

void InputSource::Clear() {
  for (auto& h : held) released.insert(h);
  held.clear();
  axes.clear();
}

float Input::GetAxisRaw(const std::string& name) {
  auto& a = S().axes;
  auto it = a.find(name);
  return it == a.end() ? 0.0f : it->second;
}

bool Input::GetButton(const std::string& name) { return S().held.count(name) != 0; }
bool Input::GetButtonDown(const std::string& name) { return S().down.count(name) != 0; }
bool Input::GetButtonUp(const std::string& name) { return S().up.count(name) != 0; }
bool Input::anyKeyDown() { return !S().down.empty(); }

InputSource& Input::Source(const std::string& id) { return S().sources[id]; }

void Input::BeginFrame() {
  State& s = S();
  s.prevHeld = s.held;
  s.held.clear();
  s.down.clear();
  s.up.clear();
  s.axes.clear();
  for (auto& [id, src] : s.sources) {
    s.held.insert(src.held.begin(), src.held.end());
    // A tap pressed and released between two frames still counts as down (and up) once.
    s.down.insert(src.pressed.begin(), src.pressed.end());
    s.up.insert(src.released.begin(), src.released.end());
    src.pressed.clear();
    src.released.clear();
    for (auto& [name, v] : src.axes) s.axes[name] += v;
  }
  for (auto& h : s.held)
    if (!s.prevHeld.count(h)) s.down.insert(h);
  for (auto& h : s.prevHeld)
    if (!s.held.count(h)) s.up.insert(h);
  for (auto& [name, v] : s.axes)
    if (name.rfind("Mouse", 0) != 0) v = std::clamp(v, -1.0f, 1.0f);
}

void Input::Reset() { S() = State(); }

SB_GLOBAL_RESET(Input) {
  Input::Reset();
}

}  // namespace engine
