#pragma once
// The rewind's screen effect: while the level rewinds the picture goes grey,
// colour fringes appear and the image bulges, and all three ease back to normal
// as the rewind proceeds. It steers the saturation of the level profile's colour
// grading, the intensity of its chromatic aberration and of its lens distortion
// toward targets, and switches the last two on and off.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class PostProcessProfile;
struct ColorGradingSettings;
struct ChromaticAberrationSettings;
struct LensDistortionSettings;
}  // namespace engine

namespace game {

class PPController : public engine::Component {
 public:
  static inline engine::Ref<PPController> Instance;

  // Level data: the profile the level's camera draws with (shared by every scene that names it).
  std::shared_ptr<engine::PostProcessProfile> pp;

  float desiredSaturation = 0.0f;
  float desiredChroma = 0.0f;
  float desiredDistortion = 0.0f;
  float speed = 6.0f;  // easing rate, per second

  // Full effect: saturation -100, chromatic aberration 1, lens distortion -150.
  static constexpr float kFullSaturation = -100.0f;
  static constexpr float kFullDistortion = -150.0f;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Switches lens distortion and chromatic aberration on.
  void StartRewind();
  // Sets the targets from the rewind's progress x in [0, 1]: full effect at 0, none at 1.
  void UpdateFx(float x);
  // Saturation back to 0 at once, both effects off, the targets back to idle.
  void StopRewind();

  engine::ColorGradingSettings* colorGrading() const { return colorGrading_; }
  engine::ChromaticAberrationSettings* chromaticAberration() const { return chromaticAberration_; }
  engine::LensDistortionSettings* lensDistortion() const { return lensDistortion_; }

 private:
  engine::ColorGradingSettings* colorGrading_ = nullptr;
  engine::ChromaticAberrationSettings* chromaticAberration_ = nullptr;
  engine::LensDistortionSettings* lensDistortion_ = nullptr;
};

}  // namespace game
