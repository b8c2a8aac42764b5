/*
 * Hands a loose sword back to the rig when the player's collider touches the volume after the
 * delay, then destroys the sword.
 */
#include "weapons/pickup_sword.h"

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "weapons/sword.h"

namespace game {

void PickupSword::Awake() { Invoke("GetReady", kReadyDelay); }

void PickupSword::TryPickup(engine::Collider* other) {
  if (!ready_ || !other || gameObject()->IsDestroyPending()) return;
  if (other->gameObject()->layer() != engine::LayerMask::NameToLayer("Player")) return;
  Sword* rig = Sword::Instance.get();
  // With no rig, or a sword already in hand, the loose one stays in the level.
  if (!rig || rig->pickedUp) return;
  rig->Pickup();
  // The volume sits on a child, so the parent has to go for the whole sword to disappear.
  engine::Transform* parent = transform()->parent();
  engine::Destroy(parent ? parent->gameObject() : gameObject());
}

SB_REGISTER_COMPONENT(PickupSword, engine::Component) {
  SB_METHOD(GetReady);
}

}  // namespace game
