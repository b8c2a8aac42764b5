/*
 * Keeps the best times as one text value in the preferences, parsed anew on each query and written
 * back whole when a time improves. A level's number is its position in the list, so parsing and
 * storing must both preserve positions.
 */
#include "flow/personal_bests.h"

#include <cmath>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/data/xml_record.h"

namespace game {

std::vector<float> PersonalBests::Parse(const std::string& text, const std::string& key) {
  std::vector<float> out;
  std::istringstream words(text);
  std::string w;
  bool bad = false;
  while (words >> w && out.size() < static_cast<size_t>(kMaxLevels)) {
    float v = 0.0f;
    if (!engine::XmlRecord::ParseFloat(w, v) || !std::isfinite(v) || v < 0.0f) {
      bad = true;
      // A bad word still takes its place as 0, so later levels do not shift: "11.25 x 33.5" reads
      // as 11.25, 0, 33.5.
      v = 0.0f;
    }
    out.push_back(v);
  }
  if (bad) engine::Log::Warning("\"" + key + "\": a word that is no time reads as no time");
  return out;
}

std::string PersonalBests::Format(const std::vector<float>& times) {
  std::string s;
  for (size_t i = 0; i < times.size(); ++i) {
    if (i) s += ' ';
    s += engine::XmlRecord::FormatFloat(times[i]);
  }
  return s;
}

std::vector<float> PersonalBests::All() { return Parse(engine::Prefs::GetString(kKey), kKey); }

float PersonalBests::Of(int level) {
  const std::vector<float> all = All();
  return level >= 0 && static_cast<size_t>(level) < all.size() ? all[static_cast<size_t>(level)] : 0.0f;
}

float PersonalBests::Submit(int level, float seconds) {
  if (level < 0 || level >= kMaxLevels || !std::isfinite(seconds) || seconds <= 0.0f) return Of(level);
  std::vector<float> all = All();
  // Levels skipped so far are filled with 0: a first finish of level 2 on an empty list stores two
  // zeros before it.
  if (static_cast<size_t>(level) >= all.size()) all.resize(static_cast<size_t>(level) + 1, 0.0f);
  // Taken before the overwrite, so the caller can compare the new time with the old best.
  const float before = all[static_cast<size_t>(level)];
  if (before <= 0.0f || seconds < before) {
    all[static_cast<size_t>(level)] = seconds;
    engine::Prefs::SetString(kKey, Format(all));
  }
  return before;
}

}  // namespace game
