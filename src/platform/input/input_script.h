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
// Look axes (names starting with "Mouse") are per-frame motions for the game; a script gives
// them as the motion of a 1/60 s frame, held until changed, and each frame gets the motion of
// its own length of time, so a scripted turn turns the same at every frame rate.
// Times are taken on the grid of 1/60 s frames the scripts were written for: an event happens
// at the first such frame at or after its time. Named axes and buttons reach each fixed step
// that starts after that moment (ApplyStepUntil), the rest of a frame's events the frame
// (ApplyUntil).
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
  // Applies every event due at or before `now` not applied yet: names to the "script" input
  // source, keys and pad buttons to the input devices; and sets the look axes to their motion
  // since the last call.
  void ApplyUntil(double now);
  // Applies the named axes (not the look axes) and buttons due at or before `now`: called
  // before each fixed step with the step's time.
  void ApplyStepUntil(double now);
  // Applies the keys, pad buttons and text due at or before `now`: called at a frame's start,
  // before the devices are read.
  void ApplyDevicesUntil(double now);
  const std::vector<Event>& events() const { return events_; }
  bool finished() const { return next_ >= events_.size(); }

  // A look axis: named "Mouse ..." (a per-frame motion).
  static bool IsLookAxis(const std::string& name) { return name.rfind("Mouse", 0) == 0; }

 private:
  void Apply(const Event& e);
  template <class Pick> void ApplyPicked(double now, size_t& cursor, Pick pick);
  std::vector<Event> events_;
  std::vector<char> applied_;
  size_t next_ = 0;      // the first event ApplyUntil has not passed
  size_t nextStep_ = 0;  // the first event ApplyStepUntil has not passed
  size_t nextDevices_ = 0;  // the first event ApplyDevicesUntil has not passed
  double lastFrame_ = 0.0;
  std::vector<std::pair<std::string, float>> lookRates_;  // per 1/60 s, as last set
  bool padConnected_ = false;
};

}  // namespace engine
