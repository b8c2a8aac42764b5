#pragma once
// The full run: every level in order on one clock, started from the menu. The clock is the sum of
// the level timers of every attempt in the run (a death or a restart keeps the time spent; a pause
// does not count, as it does not for the level timer). A level's split is the clock when that level
// is finished. The run lives for the whole program (across scene loads) and ends when the last
// level is finished or when the menu is loaded before that (abandoned). The best full run (lowest
// total) and its splits are stored under the preferences key "fullrun": the total, then one split
// per level, in the save record's float form, separated by spaces.
#include <string>
#include <vector>

namespace game {

struct FullRunRecord {
  float total = 0.0f;         // 0: none
  std::vector<float> splits;  // the clock at each level's finish, by level number
  bool empty() const { return total <= 0.0f; }
  float SplitOf(int level) const;  // 0 when there is none
};

class FullRun {
 public:
  static constexpr const char* kKey = "fullrun";
  enum class State { kIdle, kRunning, kDone };

  // From the menu: a new run of `levels` levels (the scene list's levels) starts at level 0.
  static void Start(int levels);
  // The menu was reached: a run still going ends without a result; a finished one is kept for the
  // results screen until Acknowledge.
  static void ReachedMenu();
  static void Acknowledge();
  // No run at all, as at program start.
  static void Reset();

  // A level's timer was created (a level started, restarted or reloaded): the time of the
  // attempt before it is banked.
  static void BeginAttempt();
  // The level timer counted: the attempt's time so far.
  static void Count(float levelSeconds);
  // Level `level` was finished with `levelSeconds` on its timer: its split is taken; after the
  // last level the run is done and stored when it beats the best.
  static void LevelFinished(int level, float levelSeconds);

  static State state();
  static bool running() { return state() == State::kRunning; }
  static float clock();  // the run's time so far (or its total when done)
  static int levels();
  static const std::vector<float>& splits();  // the clock at each finished level
  // The best run before this one (what the HUD and results compare against).
  static const FullRunRecord& compare();
  // Whether the finished run became the best.
  static bool newBest();

  static FullRunRecord Stored();
  static std::string Format(const FullRunRecord& r);
  static FullRunRecord Parse(const std::string& text);

  // "−0.412" / "+1.205" / "±0.000": a time difference with its sign (U+2212 for minus).
  static std::string FormatDifference(float seconds);
};

}  // namespace game
