/*
 * Steers through RigidEnemy::RotateBody, handing it a unit direction from the root to the player's
 * body, and skips the step while either end is missing.
 */
#include "enemies/turn_to_player.h"

#include "enemies/rigid_enemy.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void TurnToPlayer::Awake() { body_ = GetComponent<RigidEnemy>(); }

void TurnToPlayer::FixedUpdate() {
  RigidEnemy* body = body_.get();
  engine::Transform* target = PlayerLink::body.get();
  if (!body || !target || body->state != EnemyState::active || !body->root) return;
  const engine::Vector3 to = target->position() - body->root->position();
  // Nearly coincident points give no usable direction, and normalizing would divide by almost
  // zero.
  if (engine::Magnitude(to) < 1e-5f) return;
  body->RotateBody(engine::Normalized(to));
}

SB_REGISTER_COMPONENT(TurnToPlayer, engine::Component) {}

}  // namespace game
