#include "weapons/bullet.h"

#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collision.h"
#include "flow/player_death.h"
#include "flow/slow_motion.h"
#include "weapons/damageable.h"
#include "weapons/hitmarker.h"

namespace game {

engine::GameObject* Bullet::WholeEnemyOf(engine::GameObject* touched) {
  if (!touched) return nullptr;
  if (engine::GameObject* owner = EnemyActor::OwnerOf(touched)) return owner;
  // Something on the enemy layer without an actor (a target, a pane): the topmost of the
  // unbroken run of "Enemy" objects above the touched one, so a folder it sits in stays.
  const int enemy = engine::LayerMask::NameToLayer("Enemy");
  engine::Transform* top = touched->transform();
  while (top->parent() && top->parent()->gameObject()->layer() == enemy) top = top->parent();
  return top->gameObject();
}

void Bullet::Awake() { Invoke("DestroySelf", 2.0f); }

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  // Only the first contact counts: a bullet touching two things in one step decides on one.
  if (gameObject()->IsDestroyPending() || !collision.gameObject) return;
  engine::GameObject* other = collision.gameObject;
  const int layer = other->layer();
  if (layer == engine::LayerMask::NameToLayer("Enemy")) {
    // The whole enemy goes at once, past its health.
    // The player's own shot at a living enemy is a kill, with its slow motion.
    if (showHitmarker && !other->CompareTag("Dead")) SlowMotion::OnEnemyKilled();
    engine::Destroy(Bullet::WholeEnemyOf(other));
    if (enemyKillFx) engine::Instantiate(enemyKillFx, other->transform()->position(), enemyKillFx->rootRotation());
    if (showHitmarker)
      if (Hitmarker* marker = Hitmarker::Instance.get()) marker->StartHitmarker();
  } else if (layer == engine::LayerMask::NameToLayer("Player")) {
    EndRunByPlayerDeath();
  }
  DestroySelf();
}

void Bullet::DestroySelf() { engine::Destroy(gameObject()); }

SB_REGISTER_COMPONENT(Bullet, engine::Component) {
  SB_FIELD(enemyKillFx);
  SB_FIELD(showHitmarker);
  SB_METHOD(DestroySelf);
}

}  // namespace game
