#pragma once
// Counts the level's time from its first frame until the level ends (death or finish), shows it
// on the text widget of its object and publishes it to the splitter record every counted frame.
// GetFormattedTime is the one time text of the game (HUD, win screen, level list).
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class Timer : public engine::Component {
 public:
  static inline engine::Ref<Timer> Instance;

  engine::Ref<engine::Text> text;  // the display on the same object
  float timer = 0.0f;              // elapsed level time, seconds (scaled time: a pause does not count)
  bool stop = false;               // counting suspended

  // "空" for exactly 0 (a level never finished) and for values that are no time at all
  // (negative, infinite or NaN, which only a damaged save could hold); otherwise
  // "MM:SS:mmm": whole minutes with at least two digits, seconds with two, and the part below a
  // second as thousandths with three digits, rounded to the nearest thousandth and capped at
  // "999" (so 59.9996 s reads "00:59:999" rather than carrying into the seconds).
  static std::string GetFormattedTime(float f);

  void StartTimer();
  void Stop();
  // Counts the time up to now (in a fixed step, up to the step's own time); what ends the level
  // calls it before the level stops counting.
  void CatchUp();
  float GetTimer() const { return timer; }
  int GetMinutes() const;

  void Awake() override;
  void Update() override;

 private:
  bool Counting() const;
  double countedUntil_ = 0.0;  // game time the count has reached
};

}  // namespace game
