/*
 * Wakes the listed objects through a delayed call; the name given to Invoke must match the method
 * registered at the end.
 */
#include "level/spawn_action.h"

#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace game {

void SpawnAction::Activate() { Invoke("Active", delay); }

void SpawnAction::Active() {
  for (auto& e : enemies)
    if (engine::GameObject* go = e.get()) go->SetActive(true);
}

SB_REGISTER_COMPONENT(SpawnAction, Manipulate) {
  SB_FIELD(enemies);
  SB_FIELD(delay);
  SB_METHOD(Activate);
  SB_METHOD(Active);
}

}  // namespace game
