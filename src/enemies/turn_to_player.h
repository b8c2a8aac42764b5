#pragma once
// Until the enemies chase, a standing enemy keeps facing the player: every fixed step in which
// its body is active it turns toward the player's body. The chase controller takes this over.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class RigidEnemy;

class TurnToPlayer : public engine::Component {
 public:
  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<RigidEnemy> body_;
};

}  // namespace game
