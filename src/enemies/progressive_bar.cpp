#include "enemies/progressive_bar.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"

namespace game {

using engine::Vector3;

void ProgressiveBar::Awake() {
  if (engine::Image* fill = currentBar.get()) defaultScale_ = fill->transform()->localScale();
  desiredScale_ = defaultScale_;
}

void ProgressiveBar::UpdateBar(float current, float total) {
  // An empty total shows an empty bar rather than a scale of NaN.
  const float fraction = total != 0.0f ? current / total : 0.0f;
  desiredScale_ = Vector3(defaultScale_.x * fraction, defaultScale_.y, defaultScale_.z);
  if (popOut) popScale_ = popSize;
}

void ProgressiveBar::Update() {
  // Real time: the bar keeps easing while the game is paused or slowed.
  const float k = engine::Mathf::EaseShare(static_cast<float>(barSpeed), engine::Time::unscaledDeltaTime);
  if (engine::Image* fill = currentBar.get()) {
    engine::Transform* t = fill->transform();
    t->SetLocalScale(engine::Lerp(t->localScale(), desiredScale_, k));
  }
  if (popOut) {
    engine::Transform* t = transform();
    t->SetLocalScale(engine::Lerp(t->localScale(), Vector3(popScale_), k));
    popScale_ = engine::Mathf::Lerp(popScale_, 1.0f, k);
  }
}

SB_REGISTER_COMPONENT(ProgressiveBar, engine::Component) {
  SB_FIELD(currentBar);
  SB_FIELD(barSpeed);
  SB_FIELD(popSize);
  SB_FIELD(popOut);
}

}  // namespace game
