#include "flow/pp_controller.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"
#include "platform/render/post_process_profile.h"

namespace game {

void PPController::Awake() {
  Instance = this;
  if (engine::PostProcessProfile* profile = pp.get()) {
    colorGrading_ = &profile->colorGrading;
    chromaticAberration_ = &profile->chromaticAberration;
    lensDistortion_ = &profile->lensDistortion;
  }
}

void PPController::Update() {
  if (!colorGrading_) return;
  // Once the saturation has arrived, the other two are left where they are.
  if (std::fabs(colorGrading_->saturation - desiredSaturation) < 0.1f) return;
  const float k = engine::Mathf::EaseShare(speed, engine::Time::deltaTime);
  colorGrading_->saturation += (desiredSaturation - colorGrading_->saturation) * k;
  chromaticAberration_->intensity += (desiredChroma - chromaticAberration_->intensity) * k;
  lensDistortion_->intensity += (desiredDistortion - lensDistortion_->intensity) * k;
}

void PPController::OnDestroy() {
  // The profile is shared with the next scene: leave it idle.
  StopRewind();
}

void PPController::StartRewind() {
  if (!colorGrading_) return;
  lensDistortion_->enabled = true;
  chromaticAberration_->enabled = true;
}

void PPController::UpdateFx(float x) {
  const float y = 1.0f - x;
  desiredSaturation = y * kFullSaturation;
  desiredChroma = y;
  desiredDistortion = y * kFullDistortion;
}

void PPController::StopRewind() {
  // A rewind that ends within its first half second leaves full-effect targets behind; easing
  // toward them afterwards would turn the level grey for good, so the targets go idle too.
  desiredSaturation = desiredChroma = desiredDistortion = 0.0f;
  if (!colorGrading_) return;
  colorGrading_->saturation = 0.0f;
  lensDistortion_->enabled = false;
  chromaticAberration_->enabled = false;
}

SB_REGISTER_COMPONENT(PPController, engine::Component) {
  SB_FIELD(pp);
  SB_FIELD(speed);
  SB_METHOD(StartRewind);
  SB_METHOD(UpdateFx);
  SB_METHOD(StopRewind);
}

}  // namespace game
