/*
 * Holds the run in one static record. Count overwrites the current attempt's time, BeginAttempt
 * moves it into the bank, and LevelFinished turns bank plus attempt into a split. Outside kRunning
 * those three change nothing, so level code may call them without asking first. The best run goes
 * to and from the preferences as text in PersonalBests' form.
 */
#include "flow/full_run.h"

#include <cmath>
#include <cstdio>

#include "flow/personal_bests.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/data/xml_record.h"

namespace game {

namespace {

struct Run {
  FullRun::State state = FullRun::State::kIdle;
  int levels = 0;
  double banked = 0.0;   // time of the attempts before the current one
  double current = 0.0;  // the current attempt's level time
  std::vector<float> splits;
  FullRunRecord compare;
  bool newBest = false;
};

Run& R() {
  static Run run;
  return run;
}

}  // namespace

float FullRunRecord::SplitOf(int level) const {
  return level >= 0 && static_cast<size_t>(level) < splits.size() ? splits[static_cast<size_t>(level)] : 0.0f;
}

void FullRun::Start(int levels) {
  Run& r = R();
  r = Run();
  r.state = levels > 0 ? State::kRunning : State::kIdle;
  r.levels = levels;
  // Read before this run can store its own result, so the results still compare against the
  // previous best.
  r.compare = Stored();
}

void FullRun::ReachedMenu() {
  if (R().state == State::kRunning) {
    engine::Log::Info("Full run abandoned at level " + std::to_string(R().splits.size()));
    R() = Run();
  }
}

void FullRun::Acknowledge() {
  if (R().state == State::kDone) R() = Run();
}

void FullRun::Reset() { R() = Run(); }

void FullRun::BeginAttempt() {
  Run& r = R();
  if (r.state != State::kRunning) return;
  // After a finish `current` still holds that level's time, so the next level's timer banks it
  // here and the clock does not jump.
  r.banked += r.current;
  r.current = 0.0;
}

void FullRun::Count(float levelSeconds) {
  if (R().state == State::kRunning) R().current = levelSeconds;
}

void FullRun::LevelFinished(int level, float levelSeconds) {
  Run& r = R();
  // Levels count only in order from 0: a second finish of the same level no longer matches the
  // number of splits and is ignored.
  if (r.state != State::kRunning || level != static_cast<int>(r.splits.size())) return;
  r.current = levelSeconds;
  // Splits are cumulative: 12.5 s lost to a death plus a finish at 20 s gives 32.5.
  r.splits.push_back(static_cast<float>(r.banked + r.current));
  if (static_cast<int>(r.splits.size()) < r.levels) return;
  r.state = State::kDone;
  const float total = r.splits.back();
  // An equal total keeps the older record.
  r.newBest = r.compare.empty() || total < r.compare.total;
  if (r.newBest) engine::Prefs::SetString(kKey, Format({total, r.splits}));
}

FullRun::State FullRun::state() { return R().state; }
float FullRun::clock() { return static_cast<float>(R().banked + R().current); }
int FullRun::levels() { return R().levels; }
const std::vector<float>& FullRun::splits() { return R().splits; }
const FullRunRecord& FullRun::compare() { return R().compare; }
bool FullRun::newBest() { return R().newBest; }

FullRunRecord FullRun::Stored() { return Parse(engine::Prefs::GetString(kKey)); }

std::string FullRun::Format(const FullRunRecord& r) {
  std::vector<float> all{r.total};
  all.insert(all.end(), r.splits.begin(), r.splits.end());
  return PersonalBests::Format(all);
}

FullRunRecord FullRun::Parse(const std::string& text) {
  std::vector<float> all = PersonalBests::Parse(text, kKey);
  FullRunRecord r;
  if (all.empty()) return r;
  r.total = all.front();
  r.splits.assign(all.begin() + 1, all.end());
  return r;
}

std::string FullRun::FormatDifference(float seconds) {
  if (!std::isfinite(seconds)) return "";
  // Rounding comes before the sign, so -0.0004 s shows as ±0.000; 75.25 s is 75250 ms and prints
  // as +1:15.250.
  const long millis = std::lround(std::fabs(static_cast<double>(seconds)) * 1000.0);
  const char* sign = millis == 0 ? "±" : seconds < 0.0f ? "−" : "+";
  char buf[48];
  if (millis >= 60000)
    std::snprintf(buf, sizeof buf, "%s%ld:%02ld.%03ld", sign, millis / 60000, (millis / 1000) % 60, millis % 1000);
  else
    std::snprintf(buf, sizeof buf, "%s%ld.%03ld", sign, millis / 1000, millis % 1000);
  return buf;
}

}  // namespace game
