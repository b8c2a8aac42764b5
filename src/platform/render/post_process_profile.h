#pragma once
// A post-processing profile (data/postprocess/*.json): the effect settings drawn over a camera's
// picture. Profiles are shared and mutable for the whole run: Load gives the same object for the
// same path, so a change made in one scene is still there in the next until Reset().
#include <memory>
#include <string>

#include "platform/math/mathf.h"

namespace engine {

class DataValue;
struct DataTree;

struct VignetteSettings {
  bool enabled = false;
  float intensity = 0.3f;   // 0..1: how dark the corners get
  float smoothness = 0.4f;  // 0..1: how gradually
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
};

struct ColorGradingSettings {
  bool enabled = false;
  float saturation = 0.0f;  // -100 (grey) .. 100
  float contrast = 0.0f;    // -100 .. 100
  float postExposure = 0.0f;  // EV stops
  Color colorFilter{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the picture
};

struct ChromaticAberrationSettings {
  bool enabled = false;
  float intensity = 0.0f;  // 0..1: colour fringes toward the edges
};

struct LensDistortionSettings {
  bool enabled = false;
  float intensity = 0.0f;  // -100 (barrel, bulging out) .. 100 (pincushion); beyond is allowed
  float scale = 1.0f;      // zoom applied after the warp
};

struct AmbientOcclusionSettings {
  bool enabled = false;
  float intensity = 1.0f;  // 0..4
  float radius = 0.6f;     // metres
};

struct BloomSettings {
  bool enabled = false;
  float intensity = 1.0f;
  float threshold = 0.9f;  // linear brightness where glow starts
};

struct MotionBlurSettings {
  bool enabled = false;
  // The smear is the camera's motion over intensity x 1/60 s (a shutter open for that fraction
  // of a 60 fps frame), whatever the frame rate: slow frames do not smear more.
  float intensity = 0.5f;
  int sampleCount = 8;
  float maxLength = 24.0f;  // pixels: no smear is longer, however fast the camera moves
};

class PostProcessProfile {
 public:
  static std::shared_ptr<PostProcessProfile> Load(const std::string& dataPath, std::string& error);
  // A profile from the JSON text of a profile file (not shared); `label` names it in errors.
  static std::shared_ptr<PostProcessProfile> FromText(const std::string& text, const std::string& label,
                                                      std::string& error);
  // Puts every setting back to what the file says (a profile made in code goes to the defaults).
  void Reset();
  // Resets every loaded profile.
  static void ResetAll();
  bool ReadData(const DataValue& j, const std::string& label, std::string& error);

  VignetteSettings vignette;
  ColorGradingSettings colorGrading;
  ChromaticAberrationSettings chromaticAberration;
  LensDistortionSettings lensDistortion;
  AmbientOcclusionSettings ambientOcclusion;
  BloomSettings bloom;
  MotionBlurSettings motionBlur;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::shared_ptr<const DataTree> source_;
};

}  // namespace engine
