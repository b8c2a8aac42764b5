#pragma once
// A timed input script for headless runs, one event a line ('#' starts a comment):
//   <seconds> axis <name> <value>   hold an axis value until changed
//   <seconds> down <name>           press a button or key
//   <seconds> up <name>             release it
// Names with spaces are written in double quotes ("Mouse X").
#include <string>
#include <vector>

namespace engine {

class InputScript {
 public:
  struct Event {
    double time = 0.0;
    enum class Kind { Axis, Down, Up } kind = Kind::Down;
    std::string name;
    float value = 0.0f;
    int line = 0;
  };

  // False with `error` as "<label>:<line>: <reason>" on the first bad line.
  bool Parse(const std::string& text, const std::string& label, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);
  // Applies every event due at or before `now` to the "script" input source.
  void ApplyUntil(double now);
  const std::vector<Event>& events() const { return events_; }
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
};

}  // namespace engine
