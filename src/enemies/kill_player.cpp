/*
 * Both physics callbacks funnel into Touched, which picks the outcome from the layer of the object
 * that touched: Player ends the run, Enemy loses health through Player::Damage, and other layers
 * are ignored.
 */
#include "enemies/kill_player.h"

#include "enemies/player.h"
#include "flow/game_manager.h"
#include "flow/player_death.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

namespace game {

void KillPlayer::OnCollisionEnter(const engine::Collision& collision) { Touched(collision.gameObject); }

void KillPlayer::OnTriggerEnter(engine::Collider* other) { Touched(other ? other->gameObject() : nullptr); }

void KillPlayer::Touched(engine::GameObject* other) {
  if (!other) return;
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->isRewinding) return;
  // This is the touching object's own position, not a contact point, and it places both the effect
  // and the enemy's blood.
  const engine::Vector3 at = other->transform()->position();
  if (other->layer() == engine::LayerMask::NameToLayer("Player")) {
    EndRunByPlayerDeath();
    if (blood) engine::Instantiate(blood, at, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  } else if (other->layer() == engine::LayerMask::NameToLayer("Enemy")) {
    // Every part of a falling enemy touches the volume: only the first hit of a living one counts.
    Player* enemy = dynamic_cast<Player*>(Damageable::Of(other));
    // With up to 5000 hp the enemy reaches 0 inside this call, so later contacts by its other
    // parts fail the hp test.
    if (enemy && enemy->hp > 0) enemy->Damage(kEnemyDamage, at);
  }
}

SB_REGISTER_COMPONENT(KillPlayer, engine::Component) { SB_FIELD(blood); }

}  // namespace game
