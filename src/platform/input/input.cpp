#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/global_reset.h"
#include "platform/core/time.h"

namespace engine {
namespace {
// One merged view: the frame's, or the fixed step's.
struct View {
  std::map<std::string, float> axes;
  std::set<std::string> held, prevHeld, down, up;
};
struct State {
  std::map<std::string, InputSource> sources;
  View frame, step;
  unsigned long long stepMerged = 0;  // the serial of the step whose view `step` is (0: none)
};
State& S() {
  static State s;
  return s;
}

// Merges the sources into `v`; `pressed` and `released` pick the sources' edges since the view's
// last merge, which the merge then clears.
void Merge(View& v, std::set<std::string> InputSource::*pressed, std::set<std::string> InputSource::*released) {
  v.prevHeld = v.held;
  v.held.clear();
  v.down.clear();
  v.up.clear();
  v.axes.clear();
  for (auto& [id, src] : S().sources) {
    v.held.insert(src.held.begin(), src.held.end());
    // A tap pressed and released between two merges still counts as down (and up) once.
    v.down.insert((src.*pressed).begin(), (src.*pressed).end());
    v.up.insert((src.*released).begin(), (src.*released).end());
    (src.*pressed).clear();
    (src.*released).clear();
    for (auto& [name, value] : src.axes) v.axes[name] += value;
  }
  for (auto& h : v.held)
    if (!v.prevHeld.count(h)) v.down.insert(h);
  for (auto& h : v.prevHeld)
    if (!v.held.count(h)) v.up.insert(h);
  for (auto& [name, value] : v.axes)
    if (name.rfind("Mouse", 0) != 0) value = std::clamp(value, -1.0f, 1.0f);
}

// Fixed-step code reads the step's view, merged at the step's first read, everything else the
// frame's.
const View& Current() {
  State& s = S();
  if (!Time::inFixedTimeStep) return s.frame;
  if (s.stepMerged != Time::fixedStepSerial) Input::BeginFixedStep();
  return s.step;
}
}  // namespace

void InputSource::Press(const std::string& name) {
  if (held.insert(name).second) {
    pressed.insert(name);
    stepPressed.insert(name);
  }
}

void InputSource::Release(const std::string& name) {
  if (held.erase(name)) {
    released.insert(name);
    stepReleased.insert(name);
  }
}

void InputSource::Clear() {
  for (auto& h : held) {
    released.insert(h);
    stepReleased.insert(h);
  }
  held.clear();
  axes.clear();
}

float Input::GetAxisRaw(const std::string& name) {
  auto& a = Current().axes;
  auto it = a.find(name);
  return it == a.end() ? 0.0f : it->second;
}

bool Input::GetButton(const std::string& name) { return Current().held.count(name) != 0; }
bool Input::GetButtonDown(const std::string& name) { return Current().down.count(name) != 0; }
bool Input::GetButtonUp(const std::string& name) { return Current().up.count(name) != 0; }
bool Input::anyKeyDown() { return !Current().down.empty(); }

// An unknown id creates an empty source. The reference stays valid while others are added, but not
// across Reset, which drops the sources too.
InputSource& Input::Source(const std::string& id) { return S().sources[id]; }

void Input::BeginFrame() { Merge(S().frame, &InputSource::pressed, &InputSource::released); }

void Input::BeginFixedStep() {
  State& s = S();
  Merge(s.step, &InputSource::stepPressed, &InputSource::stepReleased);
  s.stepMerged = Time::fixedStepSerial;
}

void Input::Reset() { S() = State(); }

SB_GLOBAL_RESET(Input) {
  Input::Reset();
}

}  // namespace engine
