#pragma once
// Placed on moving objects (platforms): while the player's body touches the
// object, the body rides along as its child.
#include "platform/core/component.h"

namespace game {

class ChildPlayer : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionExit(const engine::Collision& c) override;
};

}  // namespace game
