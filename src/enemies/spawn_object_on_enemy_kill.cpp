/*
 * Awake finds the enemy on the same object, and Update polls its hp until a reading of zero or
 * less shows the object and removes this component, which ends the polling.
 */
#include "enemies/spawn_object_on_enemy_kill.h"

#include "enemies/player.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void SpawnObjectOnEnemyKill::Awake() {
  player_ = GetComponent<Player>();
  // With nothing to show, the component removes itself instead of polling.
  if (engine::GameObject* hidden = spawnObject.get()) hidden->SetActive(false);
  else engine::Destroy(this);
}

void SpawnObjectOnEnemyKill::Update() {
  Player* enemy = player_.get();
  if (!enemy || enemy->hp > 0) return;
  ActivateObject();
  engine::Destroy(this);
}

void SpawnObjectOnEnemyKill::ActivateObject() {
  if (engine::GameObject* shown = spawnObject.get()) shown->SetActive(true);
}

SB_REGISTER_COMPONENT(SpawnObjectOnEnemyKill, engine::Component) {
  SB_FIELD(spawnObject);
  SB_METHOD(ActivateObject);
}

}  // namespace game
