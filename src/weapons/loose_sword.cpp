/*
 * Turns a sword's collisions into hits. A fast contact with an enemy disarms the sword, deals
 * damage, pushes the torso and sends the sword back, and a delayed GetReady arms it again. ready_
 * and the collider go off together on a hit, so further contacts of the same impact do not count.
 */
#include "weapons/loose_sword.h"

#include <glm/geometric.hpp>

#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "weapons/damageable.h"
#include "weapons/hitmarker.h"

namespace game {

void LooseSword::Awake() {
  rb_ = GetComponent<engine::Rigidbody>();
  // Its own solid collider; the pick-up volume is a trigger on a child.
  for (engine::Collider* c : GetComponents<engine::Collider>())
    if (!c->isTrigger) {
      collider_ = c;
      break;
    }
}

void LooseSword::OnCollisionEnter(const engine::Collision& collision) {
  if (!ready_ || !collision.gameObject) return;
  engine::GameObject* touched = collision.gameObject;
  if (touched->layer() != engine::LayerMask::NameToLayer("Enemy")) {
    player = false;
    return;
  }
  // A slow touch on an enemy returns before `player` is cleared, so a later fast hit can still
  // show the marker.
  if (glm::length(collision.relativeVelocity) < kMinHitSpeed) return;

  ready_ = false;
  if (collider_) collider_->SetEnabled(false);
  Invoke("GetReady", kReadyDelay);

  if (Damageable* enemy = Damageable::Of(touched)) {
    enemy->Damage(kDamage, touched->transform()->position());
    // The push is the sword's velocity times 100, so 20 m/s gives 2000. It has to be read before
    // Bounce() zeroes that velocity.
    if (engine::Transform* torso = enemy->GetTorso())
      if (auto* body = torso->gameObject()->GetComponent<engine::Rigidbody>())
        if (rb_) body->AddForce(rb_->velocity() * 0.2f * 500.0f);
  }
  Bounce();
  if (hitSfx) engine::Instantiate(hitSfx, transform()->position(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  if (player)
    if (Hitmarker* marker = Hitmarker::Instance.get()) marker->StartHitmarker();
  player = false;
}

void LooseSword::Bounce() {
  if (!rb_) return;
  // Old motion is cleared first, so the bounce does not depend on the impact speed.
  rb_->SetVelocity(engine::Vector3(0.0f));
  rb_->SetAngularVelocity(engine::Vector3(0.0f));
  engine::Transform* body = PlayerLink::body.get();
  if (!body) return;
  const engine::Vector3 from = transform()->position();
  const engine::Vector3 toPlayer = body->position() - from;
  // With the player level with the sword, the sum is 1.4 up to 1 across, about 54 degrees above
  // the horizontal.
  const engine::Vector3 dir = engine::Normalized(engine::Vector3(0, 1, 0) * 1.4f + engine::Normalized(toPlayer));
  // Within about 10.8 m of the player at 0.65 of full strength, from about 16.7 m on at full strength.
  const float strength = engine::Mathf::Clamp(glm::length(toPlayer) * 0.06f, 0.65f, 1.0f);
  rb_->AddForce(dir * 4500.0f * strength);
}

void LooseSword::RemoveCollision() {
  if (collider_) collider_->SetEnabled(false);
  Invoke("GetReady", kReadyDelay);
}

void LooseSword::GetReady() {
  ready_ = true;
  if (collider_) collider_->SetEnabled(true);
}

SB_REGISTER_COMPONENT(LooseSword, engine::Component) {
  SB_FIELD(hitSfx);
  SB_FIELD(player);
  SB_METHOD(RemoveCollision);
  SB_METHOD(GetReady);
}

}  // namespace game
