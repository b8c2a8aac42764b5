/*
 * Puts the listed objects to sleep at Start and wakes them when something on the player's layer
 * enters.
 */
#include "level/spawn_on_trigger.h"

#include "platform/core/layers.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace game {

void SpawnOnTrigger::Start() {
  for (auto& o : toSpawn)
    if (engine::GameObject* go = o.get()) go->SetActive(false);
}

void SpawnOnTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!other || gameObject()->IsDestroyPending()) return;  // fired once: gone at the end of the frame
  if (other->gameObject()->layer() != engine::LayerMask::NameToLayer("Player")) return;
  // Removal takes effect only later, so the loop still runs, and a further entry meanwhile is
  // already turned away by the pending check.
  engine::Destroy(gameObject());
  for (auto& o : toSpawn)
    if (engine::GameObject* go = o.get()) go->SetActive(true);
}

SB_REGISTER_COMPONENT(SpawnOnTrigger, engine::Component) { SB_FIELD(toSpawn); }

}  // namespace game
