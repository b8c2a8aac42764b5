#pragma once
// A timed input script for headless runs, one event a line ('#' starts a comment):
//   <seconds> axis <name> <value>   hold an axis value until changed
//   <seconds> down <name>           press a button or key
//   <seconds> up <name>             release it
//   <seconds> key <name> down|up    a keyboard key by SDL scancode name, through the devices as a
//                                   real key is (menus take arrows, Return and Space)
//   <seconds> pad <name> down|up    a button of gamepad 0 by SDL name ("a", "dpdown"), likewise
//   <seconds> text "<characters>"   typed text, as the platform's text input delivers it (into
//                                   the focused input field); \" \\ \t \n escape inside the quotes
// Names with spaces are written in double quotes ("Mouse X").
#include <string>
#include <vector>

namespace engine {

class InputScript {
 public:
  struct Event {
    double time = 0.0;
    enum class Kind { Axis, Down, Up, KeyDown, KeyUp, PadDown, PadUp, Text } kind = Kind::Down;
    std::string name;
    float value = 0.0f;
    int line = 0;
  };

  // False with `error` as "<label>:<line>: <reason>" on the first bad line.
  bool Parse(const std::string& text, const std::string& label, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);
  // Applies every event due at or before `now`: names to the "script" input source, keys and pad
  // buttons to the input devices.
  void ApplyUntil(double now);
  const std::vector<Event>& events() const { return events_; }
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
  bool padConnected_ = false;
};

}  // namespace engine
