#pragma once
// The enemy actor (despite its name, `Player` belongs to an enemy; the first-person player's
// health is elsewhere): an enemy's health, its response to hits and its death. Everything but
// the player's bullets hurts an enemy through Damage; level scripts watch `hp`.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"
#include "weapons/damageable.h"

namespace engine {
class FabrikSolver;
class GameObject;
class Rigidbody;
class Text;
class Transform;
}  // namespace engine

namespace game {

class DamagePlayer;
class PlayerController;
class ProgressiveBar;
class RigidEnemy;

class Player : public engine::Component, public Damageable {
 public:
  // Level data
  std::shared_ptr<engine::Template> bloodFx;  // burst at every hit; its first burst is resized per hit
  std::string name;                           // shown on nameField
  int hp = 100;                               // current health; the level data's value is the maximum
  int maxHp = 0;                              // set to hp before the first frame
  engine::Ref<ProgressiveBar> healthBar;
  engine::Ref<engine::Text> nameField;
  engine::Ref<DamagePlayer> damagePlayer;        // the hurting component on the weapon, removed at death
  engine::Ref<engine::GameObject> rightHand;      // used by the death of an arm-reaching enemy
  engine::Ref<engine::GameObject> rightShoulder;
  engine::Ref<engine::FabrikSolver> ikHand;       // present when the right arm reaches for the player
  std::shared_ptr<engine::Template> sword;        // loose sword dropped at death
  engine::Ref<engine::Transform> currentSword;    // the sword held in the hand
  std::shared_ptr<engine::Template> killFx;

  void Awake() override;
  void Start() override;

  void Damage(int damage, engine::Vector3 damagePos) override;
  void Kill();
  engine::Transform* GetTorso() override;
  engine::Transform* GetRoot();
  engine::Rigidbody* GetRb();
  engine::Transform* GetTarget();

  bool killed() const { return killed_; }

 private:
  engine::Ref<RigidEnemy> ikController_;
  engine::Ref<PlayerController> playerController_;
  // Bones kept from creation: the corpse's torso still takes knock-back once the balance is gone.
  engine::Ref<engine::Transform> torso_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Rigidbody> rb_;
  bool killed_ = false;
};

}  // namespace game
