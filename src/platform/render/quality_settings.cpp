/*
 * Holds the quality presets and the active level in one process-wide state, read from quality.json
 * the first time a setter or getter needs them. Parsing works on local copies and touches the
 * shared presets and level only once the whole text has passed, so a bad file leaves the earlier
 * ones in force. A pinned level outranks both the file's default and later level changes until it
 * is unpinned. The renderer's choice is worked out on each request from the level and the sorted
 * presets.
 */
#include "platform/render/quality_settings.h"

#include <algorithm>

#include "platform/core/global_reset.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {

namespace {

struct State {
  // Never empty and ascending by level; current() relies on both.
  std::vector<QualityPreset> presets;
  int level = QualitySettings::kMaxLevel;
  int pinned = -1;  // the command line's level, which the game's settings do not change
  bool loaded = false;
};

// Built on first call, so it is usable from other static initialisers. The built-in list is
// already sorted: level 0 with three effects off, then the default preset at level 5.
State& S() {
  static State s = [] {
    State st;
    QualityPreset low;
    low.level = 0;
    low.name = "Low";
    low.shadows = false;
    low.ambientOcclusion = false;
    low.bloom = false;
    st.presets = {low, QualityPreset{}};
    return st;
  }();
  return s;
}

void EnsureLoaded() {
  if (S().loaded) return;
  // Set before loading, so a file that fails is tried and warned about once, not on every query.
  S().loaded = true;
  std::string error;
  if (!QualitySettings::Load(error)) Log::Warning("QualitySettings: " + error + " (built-in presets used)");
}

}  // namespace

bool QualitySettings::Load(std::string& error) {
  S().loaded = true;
  std::string text;
  if (!Assets::ReadText("quality.json", text, error)) return false;
  return LoadText(text, "quality.json", error);
}

// Marks the state as loaded even on failure, so a later getter does not read quality.json over
// presets given as text.
bool QualitySettings::LoadText(const std::string& text, const std::string& label, std::string& error) {
  S().loaded = true;
  std::vector<QualityPreset> presets;
  int defaultLevel = -1;
  const bool ok = CatchJsonErrors(label, error, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, error)) return false;
    auto fail = [&](const std::string& where, const std::string& why) {
      error = label + ": " + where + ": " + why;
      return false;
    };
    if (!j.is_object()) return fail("(root)", "expected an object with \"levels\"");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "levels" && it.key() != "default") return fail(it.key(), "unknown key");
    if (!j.contains("levels") || !j["levels"].is_array()) return fail("levels", "expected a list of presets");
    const Json& levels = j["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
      const std::string at = "levels[" + std::to_string(i) + "]";
      const Json& p = levels[i];
      if (!p.is_object()) return fail(at, "expected an object");
      // Keys an entry omits keep the struct's defaults, so an entry without "level" counts as
      // level 5.
      QualityPreset q;
      for (auto it = p.begin(); it != p.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        std::string why;
        bool good = true;
        auto flag = [&](bool& out) {
          if (!v.is_boolean()) return (why = "expected true or false", false);
          out = v.get<bool>();
          return true;
        };
        if (k == "level") {
          long long n = 0;
          good = JsonToInteger(v, 0, kMaxLevel, n, why);
          q.level = static_cast<int>(n);
        } else if (k == "name") {
          good = v.is_string();
          if (good) q.name = v.get<std::string>();
          else why = "expected a string";
        } else if (k == "shadows") {
          good = flag(q.shadows);
        } else if (k == "shadowResolution") {
          long long n = 0;
          good = JsonToInteger(v, 1, 1 << 20, n, why);
          // Odd sizes are pulled into range rather than rejected: 100 becomes 256.
          q.shadowResolution = std::clamp(static_cast<int>(n), 256, 8192);
        } else if (k == "shadowDistance") {
          good = JsonToFloat(v, q.shadowDistance, why);
          if (good && q.shadowDistance < 0.0f) good = (why = "must not be negative", false);
        } else if (k == "ambientOcclusion") {
          good = flag(q.ambientOcclusion);
        } else if (k == "bloom") {
          good = flag(q.bloom);
        } else if (k == "motionBlur") {
          good = flag(q.motionBlur);
        } else {
          return fail(at + "." + k, "unknown key");
        }
        if (!good) return fail(at + "." + k, why);
      }
      presets.push_back(q);
    }
    if (j.contains("default")) {
      long long n = 0;
      std::string why;
      if (!JsonToInteger(j["default"], -(1 << 30), 1 << 30, n, why)) return fail("default", why);
      // Unlike a preset's own level, an out-of-range default is accepted and clamped: 9 becomes 5.
      defaultLevel = std::clamp(static_cast<int>(n), 0, kMaxLevel);
    }
    if (presets.empty()) return fail("levels", "no presets");
    return true;
  });
  if (!ok) return false;
  std::sort(presets.begin(), presets.end(), [](auto& a, auto& b) { return a.level < b.level; });
  S().presets = presets;
  if (defaultLevel >= 0 && S().pinned < 0) S().level = defaultLevel;
  return true;
}

void QualitySettings::SetQualityLevel(int level) {
  // Loading comes first, otherwise a later first load would overwrite the chosen level with the
  // file's default.
  EnsureLoaded();
  if (S().pinned >= 0) return;
  S().level = std::clamp(level, 0, kMaxLevel);
}

void QualitySettings::Pin(int level) {
  EnsureLoaded();
  // A negative level unpins but leaves the active level where the pin had put it.
  S().pinned = level < 0 ? -1 : std::clamp(level, 0, kMaxLevel);
  if (S().pinned >= 0) S().level = S().pinned;
}

int QualitySettings::GetQualityLevel() {
  EnsureLoaded();
  return S().level;
}

const QualityPreset& QualitySettings::current() {
  EnsureLoaded();
  const auto& ps = S().presets;
  // Starts from the lowest preset, which also serves when every defined level is above the active
  // one. With presets 0 and 5, level 3 gives preset 0.
  const QualityPreset* best = &ps.front();
  for (const auto& p : ps)
    if (p.level <= S().level) best = &p;
  return *best;
}

const std::vector<QualityPreset>& QualitySettings::presets() {
  EnsureLoaded();
  return S().presets;
}

SB_GLOBAL_RESET(QualitySettings) {
  // Unpinning must come first, because SetQualityLevel does nothing while a level is pinned.
  QualitySettings::Pin(-1);
  QualitySettings::SetQualityLevel(QualitySettings::kMaxLevel);
}

}  // namespace engine
