#pragma once
// Quality presets (data/quality.json): what the renderer may draw. Preset 0 is the low end
// (no shadows, no ambient occlusion, no bloom), preset 5 the high end (everything).
#include <string>
#include <vector>

namespace engine {

struct QualityPreset {
  int level = 5;
  std::string name = "High";
  bool shadows = true;
  int shadowResolution = 2048;
  float shadowDistance = 60.0f;  // metres of shadow in front of the camera
  bool ambientOcclusion = true;
  bool bloom = true;
  bool motionBlur = true;
};

class QualitySettings {
 public:
  static constexpr int kMaxLevel = 5;
  // Clamped to 0..5; a level the file does not define uses the nearest defined level below it.
  static void SetQualityLevel(int level);
  static int GetQualityLevel();
  static const QualityPreset& current();
  // Reads data/quality.json (also done on first use); false with `error` on bad data, keeping
  // the built-in presets.
  static bool Load(std::string& error);
  // The same from the text of a quality file; `label` names it in errors.
  static bool LoadText(const std::string& text, const std::string& label, std::string& error);
  static const std::vector<QualityPreset>& presets();
};

}  // namespace engine
