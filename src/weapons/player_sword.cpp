/*
 * Turns the blade's trigger contacts into sword hits. Each contact is resolved to the enemy that
 * owns the collider and checked against the list of those already struck, then damage, push and
 * feedback follow. Sword calls ResetList as a swing starts; without that call, an enemy struck
 * once would be ignored by later swings.
 */
#include "weapons/player_sword.h"

#include <algorithm>
#include <cmath>

#include "audio/random_sfx.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_movement.h"
#include "weapons/damageable.h"
#include "weapons/hitmarker.h"

namespace game {

void PlayerSword::Awake() { enemiesHit_ = {}; }

void PlayerSword::ResetList() { enemiesHit_ = {}; }

// References that have gone empty stay in the list but are not counted.
int PlayerSword::enemiesHitCount() const {
  return static_cast<int>(std::count_if(enemiesHit_.begin(), enemiesHit_.end(), [](auto& r) { return bool(r); }));
}

int PlayerSword::SwingDamage(const engine::Vector3& v) {
  // The fraction is dropped before the base is added: 20 m/s gives 28 + 50.
  return static_cast<int>(std::trunc(glm::length(v) * 1.4f)) + 50;
}

void PlayerSword::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::GameObject* touched = other->gameObject();
  if (touched->layer() != engine::LayerMask::NameToLayer("Enemy")) return;
  Damageable* enemy = Damageable::Of(touched);
  // The list holds components, so the enemy is cast across from its Damageable side. A null enemy
  // gives a null actor, so the return below covers both cases.
  auto* actor = dynamic_cast<engine::Component*>(enemy);
  if (!actor) return;
  // One hit per enemy per swing, however many of its colliders the blade crosses.
  for (const auto& hit : enemiesHit_)
    if (hit.get() == actor) return;
  enemiesHit_.push_back(actor);

  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->ShakeOnce(6.0f, 8.0f, 0.2f, 0.2f);

  // Without a player the velocity stays zero and the push runs along +Z: damage 50, push 5000.
  engine::Vector3 v(0.0f);
  engine::Vector3 camForward(0.0f, 0.0f, 1.0f);
  if (PlayerMovement* player = PlayerMovement::Instance.get()) {
    v = player->GetVelocity();
    if (engine::Transform* cam = player->playerCam.get()) camForward = cam->forward();
  }
  // At 10 m/s along the view the damage is 14 + 50 = 64, and the push below is (1 + 0.8) x 5000 =
  // 9000.
  enemy->Damage(SwingDamage(v), touched->transform()->position());

  // The push comes after the damage, as a kill turns the body into a ragdoll first.
  if (engine::Transform* torso = enemy->GetTorso())
    if (auto* body = torso->gameObject()->GetComponent<engine::Rigidbody>())
      body->AddForce((camForward + v * kKnockBackVelocityShare) * kKnockBack);

  if (RandomSfx* s = sfx.get()) s->Randomize();
  if (Hitmarker* marker = Hitmarker::Instance.get()) marker->StartHitmarker();
}

SB_REGISTER_COMPONENT(PlayerSword, engine::Component) {
  SB_FIELD(sfx);
  SB_METHOD(ResetList);
}

}  // namespace game
