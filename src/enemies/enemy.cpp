#include "enemies/enemy.h"

#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "weapons/weapon.h"

namespace game {

using engine::Vector3;

void Enemy::Start() {
  // Read just this once, so PlayerLink::body has to be set before Start runs or the gunman stays
  // idle.
  target_ = PlayerLink::body;
  ReportToGameManager();
  if (engine::FabrikSolver* arm = ik.get()) arm->target = target_;
}

void Enemy::ReportToGameManager() {
  if (GameManager* gm = GameManager::Instance.get()) gm->AddEnemy(gameObject());
}

// In the fixed step, so the shots leave on the same steps at every frame rate.
void Enemy::FixedUpdate() {
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->isRewinding) return;
  engine::Transform* t = target_.get();
  if (!t) return;
  if (engine::Transform* h = hips.get()) {
    const Vector3 to = t->position() - transform()->position();
    if (engine::Angle(to, transform()->forward()) > kDeadZone) {
      const float k = engine::Mathf::EaseShare(kTurnSpeed, engine::Time::deltaTime);
      h->SetRotation(engine::Slerp(h->rotation(), engine::LookRotation(to), k));
    }
    // Only the yaw stays: the hips never pitch or roll toward the player.
    h->SetRotation(engine::Euler(0.0f, h->eulerAngles().y, 0.0f));
  }
  ShootLogic();
}

void Enemy::ShootLogic() {
  Weapon* weapon = gun.get();
  engine::Transform* t = target_.get();
  if (!weapon || !t) return;
  const Vector3 from = weapon->transform()->position();
  const Vector3 dir = engine::Normalized(t->position() - from);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, dir, hit, kSightRange)) return;
  if (!hit.collider || hit.collider->gameObject()->layer() != engine::LayerMask::NameToLayer("Player")) return;
  // The pause is drawn for the shot that leaves now: drawn on every sighting instead, the random
  // sequence would run on with the frame (or step) count.
  if (!weapon->readyToShoot()) return;
  weapon->cooldown = engine::Random::Range(kMinPause, kMaxPause);
  weapon->Shoot(hit.point);
}

SB_REGISTER_COMPONENT(Enemy, engine::Component) {
  SB_FIELD(hips);
  SB_FIELD(gun);
  SB_FIELD(ik);
  SB_METHOD(ReportToGameManager);
}

}  // namespace game
