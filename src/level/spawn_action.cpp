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
  t.Field("enemies", &SpawnAction::enemies);
  t.Field("delay", &SpawnAction::delay);
  t.Method("Activate", &SpawnAction::Activate);
  t.Method("Active", &SpawnAction::Active);
}

}  // namespace game
