/*
 * Turns a flying arrow along its velocity and settles its first collision by the layer of the
 * object hit. A player blocks it or takes damage, an enemy with a Damageable is hurt, the ground
 * holds it for a while, and other layers simply destroy it. The collider found in Awake stays
 * disabled until a delayed call enables it.
 */
#include "enemies/arrow.h"

#include <string>

#include "enemies/destroy_object.h"
#include "player/player_movement.h"
#include "player/player_status.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "weapons/damageable.h"
#include "weapons/sword.h"

namespace game {

using engine::Vector3;

namespace {
const engine::Quaternion kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
}

void Arrow::Awake() {
  collider_ = GetComponentInChildren<engine::Collider>();
  rb_ = GetComponentInChildren<engine::Rigidbody>();
  if (collider_) collider_->SetEnabled(false);
  // The method is given by name, so renaming it means changing this string and its SB_METHOD entry
  // below.
  Invoke("ActivateCollider", kColliderDelay);
}

void Arrow::ActivateCollider() {
  if (collider_) collider_->SetEnabled(true);
}

void Arrow::FixedUpdate() {
  if (!rb_) return;
  const Vector3 v = rb_->velocity();
  // A velocity near zero gives no direction to look along, so the arrow keeps its rotation.
  if (engine::Magnitude(v) < 0.00001f) return;
  const float k = engine::Mathf::EaseShare(kTurnRate, engine::Time::deltaTime);
  transform()->SetRotation(engine::Nlerp(transform()->rotation(), engine::LookRotation(v), k));
}

void Arrow::OnCollisionEnter(const engine::Collision& collision) {
  if (done_ || !collision.gameObject) return;
  // Set before the layer is looked at, so an arrow that stays in place after this hit can't deal
  // damage in a later one.
  done_ = true;
  engine::GameObject* other = collision.gameObject;
  const int layer = other->layer();
  const Vector3 here = transform()->position();
  const Vector3 contact = collision.contactCount() > 0 ? collision.GetContact(0).point : here;

  if (layer == engine::LayerMask::NameToLayer("Player")) {
    if (Sword* sword = Sword::Instance.get(); sword && sword->IsBlocking()) {
      if (PlayerMovement* player = PlayerMovement::Instance.get()) {
        const Vector3 facing = player->orientation ? player->orientation->forward() : player->transform()->forward();
        // The first vector runs from the arrow to the player, so a frontal hit gives a large
        // angle: facing +z with the arrow at z = 1 ahead of a player at 0, it is (0, 0, -1) and
        // the angle is 180 degrees. An arrow from behind gives about 0 and isn't blocked.
        const float a = engine::Angle(player->transform()->position() - here, facing);
        engine::Log::Info("a: " + std::to_string(a));
        if (a > kBlockAngle) {
          if (swordHit) engine::Instantiate(swordHit, here, kNoRotation);
          engine::Destroy(gameObject());
          return;
        }
      }
    }
    if (blood) engine::Instantiate(blood, contact, kNoRotation);
    if (PlayerStatus* status = PlayerStatus::Instance.get()) status->Damage(kPlayerDamage);
    engine::Destroy(gameObject());
    return;
  }
  if (layer == engine::LayerMask::NameToLayer("Enemy")) {
    Damageable* enemy = Damageable::Of(other);
    if (!enemy) return;  // a gunman or a prop: the spent arrow stays where it is
    enemy->Damage(kEnemyDamage, here);
    engine::Destroy(gameObject());
    if (blood) engine::Instantiate(blood, contact, kNoRotation);
    return;
  }
  if (layer == engine::LayerMask::NameToLayer("Ground")) {
    StickInGround(collision);
    return;
  }
  engine::Destroy(gameObject());
}

void Arrow::StickInGround(const engine::Collision& collision) {
  if (rb_) rb_->isKinematic = true;
  if (auto* flight = GetComponentInChildren<engine::AudioSource>()) engine::Destroy(flight);
  // Removes only this component; the object stays until the DestroyObject added next ends it. The
  // members are still used below, which relies on Destroy not deleting the component during the
  // call.
  engine::Destroy(this);
  gameObject()->AddComponent<DestroyObject>()->time = kStuckTime;
  if (collider_) collider_->SetEnabled(false);
  if (!arrowHit) return;
  const Vector3 contact = collision.contactCount() > 0 ? collision.GetContact(0).point : transform()->position();
  engine::GameObject* debris = engine::Instantiate(arrowHit, contact, kNoRotation);
  auto* surface = collision.gameObject->GetComponent<engine::MeshRenderer>();
  auto* ps = debris ? debris->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
  // The debris particles take on the material of the surface that was hit.
  if (surface && ps) ps->material = surface->sharedMaterial();
}

SB_REGISTER_COMPONENT(Arrow, engine::Component) {
  SB_FIELD(swordHit);
  SB_FIELD(blood);
  SB_FIELD(arrowHit);
  SB_METHOD(ActivateCollider);
}

}  // namespace game
