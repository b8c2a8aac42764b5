#pragma once
// An enemy's health bar: a fill image whose horizontal scale shows the fraction of health left,
// eased toward its new value in real time, with an optional pop of the whole bar on a change.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class Image;
}

namespace game {

class ProgressiveBar : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::Image> currentBar;  // the fill image
  int barSpeed = 10;                      // easing rate, per second
  float popSize = 1.5f;                   // bar scale at the moment of a change
  bool popOut = false;

  void Awake() override;
  void Update() override;

  // Shows current / total.
  void UpdateBar(float current, float total);

  engine::Vector3 defaultScale() const { return defaultScale_; }
  engine::Vector3 desiredScale() const { return desiredScale_; }
  float popScale() const { return popScale_; }

 private:
  float popScale_ = 0.0f;
  engine::Vector3 defaultScale_{1.0f};
  engine::Vector3 desiredScale_{1.0f};
};

}  // namespace game
