#pragma once
// Each level's personal best, kept beside the save record (which keeps only the latest finish)
// under its own preferences key "bests": the times in seconds by level number, separated by
// spaces, in the save record's float form ("11.25 0 33.5"; 0 = never finished).
#include <string>
#include <vector>

namespace game {

class PersonalBests {
 public:
  static constexpr const char* kKey = "bests";
  static constexpr int kMaxLevels = 100;

  // The best time of `level`; 0 when it was never finished.
  static float Of(int level);
  // A finish of `level` in `seconds`: stored when it beats the best (or is the first). Returns the
  // best before this finish (0 when there was none).
  static float Submit(int level, float seconds);

  // The stored list, and its text form. Words that are not times (a hand-edited store) read as 0,
  // with a log line.
  static std::vector<float> All();
  static std::string Format(const std::vector<float>& times);
  static std::vector<float> Parse(const std::string& text, const std::string& key);
};

}  // namespace game
