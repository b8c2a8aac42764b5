/*
 * Keeps the held buttons and last axis values per pad and translates them through the input map
 * into one shared source. Button changes are passed on as they arrive, by recounting who still
 * holds the mapped input. Axis values are only stored on arrival, except that triggers also act as
 * buttons; Update shapes and merges them once per frame.
 */
#include "platform/input/gamepads.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace engine {
namespace {
InputSource& Src() { return Input::Source("gamepad"); }
bool IsTrigger(const std::string& a) { return a == "lefttrigger" || a == "righttrigger"; }
}  // namespace

void Gamepads::Connected(int pad) { pads_[pad]; }

void Gamepads::Disconnected(int pad) {
  auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  // Copied because the erase destroys the set, and the pad must be gone before the recount or its
  // buttons would still count as held.
  const auto buttons = it->second.buttons;
  pads_.erase(it);
  for (const std::string& b : buttons) RefreshButtonsOf(b);
}

// An input is released only when no button mapped to it is down on any pad, so letting go of one
// of two leaves it pressed.
void Gamepads::Refresh(const std::string& input) {
  bool held = false;
  for (auto& [id, pad] : pads_)
    for (const std::string& b : pad.buttons)
      if (auto it = map_->padButtons.find(b); it != map_->padButtons.end())
        held = held || std::count(it->second.begin(), it->second.end(), input) > 0;
  if (held)
    Src().Press(input);
  else
    Src().Release(input);
}

void Gamepads::RefreshButtonsOf(const std::string& padButton) {
  if (auto it = map_->padButtons.find(padButton); it != map_->padButtons.end())
    for (const std::string& input : it->second) Refresh(input);
}

void Gamepads::Button(int pad, const std::string& button, bool down) {
  Pad& p = pads_[pad];
  // Repeated downs or ups change nothing in the set and stop here.
  if (down ? !p.buttons.insert(button).second : !p.buttons.erase(button)) return;
  RefreshButtonsOf(button);
}

void Gamepads::Axis(int pad, const std::string& axis, float value) {
  Pad& p = pads_[pad];
  value = std::clamp(value, -1.0f, 1.0f);
  p.axes[axis] = value;
  if (IsTrigger(axis)) {
    // Hysteresis, so a trigger resting near the threshold does not chatter.
    const bool held = p.buttons.count(axis) != 0;
    // With a threshold of 0.5 the trigger presses at 0.5 and lets go below 0.4; in between it
    // keeps its state.
    if (!held && value >= map_->triggerThreshold) Button(pad, axis, true);
    if (held && value < map_->triggerThreshold * 0.8f) Button(pad, axis, false);
  }
}

void Gamepads::Update(float dt) {
  std::map<std::string, float> out;
  // Axes written before start at 0, so one whose pad or mapping has gone is reset instead of
  // keeping its last value.
  for (const std::string& a : writtenAxes_) out[a] = 0.0f;
  for (auto& entry : pads_) {
    auto& pad = entry.second;  // a named reference: clang 14 cannot capture a structured binding
    auto get = [&](const std::string& a) {
      auto it = pad.axes.find(a);
      return it == pad.axes.end() ? 0.0f : it->second;
    };
    for (auto& [padAxis, list] : map_->padAxes) {
      float v = get(padAxis);
      if (!IsTrigger(padAxis)) {
        // Radial dead zone over the stick's two axes.
        const bool isX = padAxis.back() == 'x';
        const std::string other = padAxis.substr(0, padAxis.size() - 1) + (isX ? "y" : "x");
        const float o = get(other);
        const float mag = std::sqrt(v * v + o * o);
        const float dz = std::clamp(map_->padDeadZone, 0.0f, 0.95f);
        // Rescales so motion starts from 0 at the edge of the zone: with a zone of 0.2, a tilt of
        // 0.6 along one axis gives 0.5. The 0.95 cap keeps the divisor above zero.
        v = mag <= dz ? 0.0f : v / mag * std::min(1.0f, (mag - dz) / (1.0f - dz));
      }
      for (const AxisContribution& c : list) {
        // The power is taken of the absolute value and the sign put back: -0.5 with exponent 2 and
        // value 1 gives -0.25.
        float shaped = std::copysign(std::pow(std::fabs(v), std::max(0.1f, c.exponent)), v) * c.value;
        if (c.rate > 0) shaped *= c.rate * dt;
        float& slot = out[c.axis];
        if (std::fabs(shaped) > std::fabs(slot)) slot = shaped;  // pads merge by the largest push
      }
    }
  }
  for (auto& [name, v] : out) {
    Src().SetAxis(name, v);
    writtenAxes_.insert(name);
  }
}

}  // namespace engine
