#pragma once
// A physical button: pressed once per level (by DetectButton when the player
// looks at it from close by and presses "Use"). The press fires its level
// actions in order, plays its sound, and the cap sinks into the base.
#include <vector>

#include "weapons/manipulate.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class MyButton : public engine::Component {
 public:
  // Level data
  std::vector<engine::Ref<Manipulate>> manipulations;  // fired by the press, in order
  engine::Ref<engine::GameObject> topButton;           // the movable cap

  void FixedUpdate() override;  // the cap sinks in the step: the player can stand against it
  void ActivateButton();

  bool done() const { return done_; }

 private:
  bool done_ = false;
};

}  // namespace game
