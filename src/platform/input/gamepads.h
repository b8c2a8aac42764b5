#pragma once
// Gamepads (SDL_GameController) feeding Input::Source("gamepad"). Buttons and axes use SDL's
// controller names ("a", "b", "x", "y", "back", "start", "leftshoulder", "dpup", ...; axes
// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"; values -1..1, y down).
// Sticks get a radial dead zone; a trigger past the threshold holds the buttons mapped to it;
// look axes (a "rate") give motion per frame = tilt x rate x frame time. Several pads merge.
#include <map>
#include <set>
#include <string>

#include "platform/input/input_map.h"

namespace engine {

class Gamepads {
 public:
  explicit Gamepads(const InputMap* map) : map_(map) {}
  void SetMap(const InputMap* map) { map_ = map; }

  void Connected(int pad);
  void Disconnected(int pad);
  void Button(int pad, const std::string& button, bool down);
  void Axis(int pad, const std::string& axis, float value);
  void Update(float unscaledDeltaTime);
  int connectedCount() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    std::set<std::string> buttons;  // SDL names, triggers included while past the threshold
    std::map<std::string, float> axes;
  };
  void Refresh(const std::string& input);
  void RefreshButtonsOf(const std::string& padButton);
  const InputMap* map_;
  std::map<int, Pad> pads_;
  std::set<std::string> writtenAxes_;
};

}  // namespace engine
