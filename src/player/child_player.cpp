/*
 * Makes the body a child of this object when something on the Player layer touches it, and
 * detaches the body when that contact ends. The collision is only the trigger: the object
 * reparented is the one PlayerMovement::Instance refers to, not the one in the contact.
 */
#include "player/child_player.h"

#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/collision.h"
#include "player/player_movement.h"

namespace game {

namespace {
bool IsPlayerLayer(const engine::Collision& c) {
  // Looked up once, on the first call; with a negative index no object counts as the player.
  static const int playerLayer = engine::LayerMask::NameToLayer("Player");
  return c.gameObject && playerLayer >= 0 && c.gameObject->layer() == playerLayer;
}
}  // namespace

void ChildPlayer::OnCollisionEnter(const engine::Collision& c) {
  if (!IsPlayerLayer(c)) return;
  if (PlayerMovement* body = PlayerMovement::Instance.get()) body->transform()->SetParent(transform(), true);
}

void ChildPlayer::OnCollisionExit(const engine::Collision& c) {
  if (!IsPlayerLayer(c)) return;
  // Back to the scene root, whichever platform carried it.
  if (PlayerMovement* body = PlayerMovement::Instance.get()) body->transform()->SetParent(nullptr, true);
}

SB_REGISTER_COMPONENT(ChildPlayer, engine::Component) {}

}  // namespace game
