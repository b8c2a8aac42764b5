#pragma once
// On the player: finds the button under the crosshair (a short view ray on
// the button layers), shows the crosshair's button look while one is aimed
// at, and presses it on "Use". A press acts on the button found in the
// previous frame.
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"

namespace game {

class MyButton;

class DetectButton : public engine::Component {
 public:
  static constexpr float kReach = 3.5f;

  // Level data
  engine::LayerMask whatIsButton;

  void Update() override;
  void FixedUpdate() override;

  MyButton* currentButton() const { return currentButton_.get(); }

 private:
  engine::Ref<MyButton> currentButton_;
  bool aimingAtButtonLayer_ = false;  // the button look is showing
};

}  // namespace game
