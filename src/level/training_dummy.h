#pragma once
// A training post that takes the player's sword hits: a torso on a ball joint
// at its base that the hits knock back and a spring rights again. Once its
// health is gone it fires its level actions and falls off its base; the torso
// lies there as debris that the player walks past and the sword no longer
// hits. It stands in for an enemy where a level teaches the sword (it is on
// layer "Enemy" and implements Damageable like the enemy actor).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "weapons/damageable.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Manipulate;

class TrainingDummy : public engine::Component, public Damageable {
 public:
  // Level data
  int hp = 150;
  engine::Ref<engine::Transform> torso;              // the body the hits push; jointed at its base
  std::vector<engine::Ref<Manipulate>> actions;      // fired once when it goes down
  float uprightSpring = 2500.0f;                     // torque per unit of lean (sine of the angle)
  float uprightDamping = 250.0f;                     // torque per rad/s of turning

  void Awake() override;
  void FixedUpdate() override;

  void Damage(int damage, engine::Vector3 damagePos) override;
  engine::Transform* GetTorso() override { return torso.get(); }

  bool down() const { return down_; }
  int hits() const { return hits_; }

 private:
  void GoDown();
  engine::Ref<engine::Rigidbody> rb_;
  bool down_ = false;
  int hits_ = 0;
};

}  // namespace game
