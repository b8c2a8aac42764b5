#pragma once
// The player's health on the HUD: a short bar under the crosshair, where the eyes are at speed.
// It fills with the health left, flashes white on each blow, turns from gold to red as the health
// runs low, and fades out once the health is full again (a healthy player sees a clean screen).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Image;
}

namespace game {

class HealthGauge : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::Image> back;  // the bar's dark track
  engine::Ref<engine::Image> fill;  // the health left (a Filled image)

  static constexpr float kFlashTime = 0.25f;  // seconds of white after a blow
  static constexpr float kFadeTime = 0.6f;    // seconds to fade in or out

  void Update() override;

  // How much of the gauge shows (0 hidden, 1 fully), for tests and tools.
  float shown() const { return shown_; }
  float flash() const { return flash_; }

 private:
  int lastHp_ = -1;
  float shown_ = 0.0f;
  float flash_ = 0.0f;
};

}  // namespace game
