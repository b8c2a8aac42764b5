/*
 * Keeps an enemy's health and turns its loss into death. Awake copies the bones it needs from
 * RigidEnemy, Start records the starting health as the maximum, and Damage lowers hp, refreshes
 * the bar and the blood, and calls Kill at zero. Kill runs its effects once: it puts the body in
 * its dead state, disarms the enemy or lets its arm go limp, then reports the kill to the message
 * and slow-motion systems.
 */
#include "enemies/player.h"

#include <algorithm>

#include "enemies/damage_player.h"
#include "enemies/player_controller.h"
#include "enemies/progressive_bar.h"
#include "enemies/rigid_enemy.h"
#include "flow/player_link.h"
#include "flow/slow_motion.h"
#include "flow/sub_text.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"
#include "weapons/loose_sword.h"

namespace game {

namespace {

engine::Rigidbody* BodyOf(engine::GameObject* go) { return go ? go->GetComponent<engine::Rigidbody>() : nullptr; }

}  // namespace

void Player::Awake() {
  ikController_ = GetComponent<RigidEnemy>();
  playerController_ = GetComponent<PlayerController>();
  if (RigidEnemy* body = ikController_.get()) {
    torso_ = body->torso;
    root_ = body->root;
    if (engine::Transform* r = body->root.get()) rb_ = r->GetComponent<engine::Rigidbody>();
  }
}

void Player::Start() {
  // Replaces a maxHp set in the level data, so a full bar stands for the health the enemy started
  // with.
  maxHp = hp;
  if (engine::Text* label = nameField.get()) label->SetText(name);
  if (engine::FabrikSolver* hand = ikHand.get()) hand->target = PlayerLink::body;
}

// Health is clamped to 0 before the bar is drawn, so 5000 damage on 100 hp shows an empty bar and
// not a negative width. A hit on a corpse still draws blood, while Kill returns at its guard.
void Player::Damage(int damage, engine::Vector3 damagePos) {
  hp -= damage;
  if (hp <= 0) {
    hp = 0;
    Kill();
  }
  if (ProgressiveBar* bar = healthBar.get()) bar->UpdateBar(static_cast<float>(hp), static_cast<float>(maxHp));
  if (bloodFx) {
    engine::GameObject* blood = engine::Instantiate(bloodFx, damagePos, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // One particle per point of damage, at most 50: a hit of 20 gives 20, one of 5000 gives 50.
    if (auto* ps = blood ? blood->GetComponentInChildren<engine::ParticleSystem>() : nullptr)
      ps->SetBurstCount(0, std::clamp(damage, 0, 50));
  }
}

void Player::Kill() {
  if (killed_) return;
  // Set before the effects below, so a second call cannot drop another sword, add more hinges or
  // count another kill.
  killed_ = true;
  // The dead state destroys the RigidEnemy component, so the rest of the death works from the
  // torso cached in Awake.
  if (RigidEnemy* body = ikController_.get()) body->UpdateState(EnemyState::dead);
  if (DamagePlayer* hurt = damagePlayer.get()) engine::Destroy(hurt);
  engine::Transform* torso = torso_.get();
  engine::Rigidbody* torsoRb = torso ? torso->GetComponent<engine::Rigidbody>() : nullptr;

  if (!ikHand) {
    // A sword-holding enemy drops its sword: it flies up and cannot collide for a moment.
    if (engine::Transform* held = currentSword.get()) {
      if (sword) {
        // The loose sword takes its pose from the held one, so it has to be created before the
        // held one is destroyed.
        engine::GameObject* loose = engine::Instantiate(sword, held->position(), held->rotation());
        if (engine::Rigidbody* swordRb = loose ? loose->GetComponentInChildren<engine::Rigidbody>() : nullptr)
          swordRb->AddForce(engine::Vector3(0.0f, 4000.0f, 0.0f), engine::ForceMode::Force);
        if (LooseSword* looseSword = loose ? loose->GetComponent<LooseSword>() : nullptr) looseSword->RemoveCollision();
      }
      engine::Destroy(held->gameObject());
    }
  } else {
    // An arm-reaching enemy's arm goes limp and hangs from two hinges.
    engine::Destroy(ikHand.get());
    engine::Rigidbody* shoulderRb = BodyOf(rightShoulder.get());
    engine::Rigidbody* handRb = BodyOf(rightHand.get());
    // The reaching arm was kinematic (led by its solver); hinges only hold a simulated arm.
    for (engine::Rigidbody* armRb : {shoulderRb, handRb})
      if (armRb) armRb->isKinematic = false;
    if (engine::GameObject* shoulder = rightShoulder.get()) {
      // The shoulder hangs from the torso and the hand from the shoulder, which keeps the limp arm
      // attached to the corpse as a chain.
      auto* hinge = shoulder->AddComponent<engine::HingeJoint>();
      hinge->connectedBody = torsoRb;
    }
    if (engine::GameObject* hand = rightHand.get()) {
      auto* hinge = hand->AddComponent<engine::HingeJoint>();
      hinge->connectedBody = shoulderRb;
    }
  }

  if (killFx) {
    // Burst where the enemy dies, with the effect's own rotation.
    engine::GameObject* fx = engine::Instantiate(killFx);
    if (fx && torso) fx->transform()->SetPosition(torso->position());
  }
  if (SubText* message = SubText::Instance.get()) message->PutText();
  SlowMotion::OnEnemyKilled();
}

engine::Transform* Player::GetTorso() { return torso_.get(); }
engine::Transform* Player::GetRoot() { return root_.get(); }
engine::Rigidbody* Player::GetRb() { return rb_.get(); }
// The target belongs to the PlayerController, so an enemy without one reports null.
engine::Transform* Player::GetTarget() {
  PlayerController* brain = playerController_.get();
  return brain ? brain->target.get() : nullptr;
}

SB_REGISTER_COMPONENT(Player, engine::Component) {
  SB_FIELD(bloodFx);
  SB_FIELD(name);
  SB_FIELD(hp);
  SB_FIELD(maxHp);
  SB_FIELD(healthBar);
  SB_FIELD(nameField);
  SB_FIELD(damagePlayer);
  SB_FIELD(rightHand);
  SB_FIELD(rightShoulder);
  SB_FIELD(ikHand);
  SB_FIELD(sword);
  SB_FIELD(currentSword);
  SB_FIELD(killFx);
  SB_METHOD(Kill);
}

}  // namespace game
