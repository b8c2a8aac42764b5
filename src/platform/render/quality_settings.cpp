#include "platform/render/quality_settings.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/data/assets.h"

namespace engine {

namespace {

struct State {
  std::vector<QualityPreset> presets;
  int level = QualitySettings::kMaxLevel;
  bool loaded = false;
};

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
  S().loaded = true;
  std::string error;
  if (!QualitySettings::Load(error)) Log::Warning("QualitySettings: " + error + " (built-in presets used)");
}

}  // namespace

bool QualitySettings::Load(std::string& error) {
  S().loaded = true;
  std::string text;
  if (!Assets::ReadText("quality.json", text, error)) return false;
  Json j;
  if (!Assets::ParseJson(text, "quality.json", j, error)) return false;
  std::vector<QualityPreset> presets;
  try {
    for (const auto& p : j.at("levels")) {
      QualityPreset q;
      for (auto it = p.begin(); it != p.end(); ++it) {
        const std::string& k = it.key();
        if (k == "level") q.level = it->get<int>();
        else if (k == "name") q.name = it->get<std::string>();
        else if (k == "shadows") q.shadows = it->get<bool>();
        else if (k == "shadowResolution") q.shadowResolution = std::clamp(it->get<int>(), 256, 8192);
        else if (k == "shadowDistance") q.shadowDistance = it->get<float>();
        else if (k == "ambientOcclusion") q.ambientOcclusion = it->get<bool>();
        else if (k == "bloom") q.bloom = it->get<bool>();
        else if (k == "motionBlur") q.motionBlur = it->get<bool>();
        else {
          error = "quality.json: levels: unknown key \"" + k + "\"";
          return false;
        }
      }
      if (q.level < 0 || q.level > kMaxLevel) {
        error = "quality.json: level " + std::to_string(q.level) + " is outside 0..5";
        return false;
      }
      presets.push_back(q);
    }
    if (j.contains("default")) S().level = std::clamp(j.at("default").get<int>(), 0, kMaxLevel);
  } catch (const std::exception& e) {
    error = std::string("quality.json: ") + e.what();
    return false;
  }
  if (presets.empty()) {
    error = "quality.json: no levels";
    return false;
  }
  std::sort(presets.begin(), presets.end(), [](auto& a, auto& b) { return a.level < b.level; });
  S().presets = presets;
  return true;
}

void QualitySettings::SetQualityLevel(int level) {
  EnsureLoaded();
  S().level = std::clamp(level, 0, kMaxLevel);
}

int QualitySettings::GetQualityLevel() {
  EnsureLoaded();
  return S().level;
}

const QualityPreset& QualitySettings::current() {
  EnsureLoaded();
  const auto& ps = S().presets;
  const QualityPreset* best = &ps.front();
  for (const auto& p : ps)
    if (p.level <= S().level) best = &p;
  return *best;
}

const std::vector<QualityPreset>& QualitySettings::presets() {
  EnsureLoaded();
  return S().presets;
}

}  // namespace engine
