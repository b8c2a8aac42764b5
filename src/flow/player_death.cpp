#include "flow/player_death.h"

#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace game {

void EndRunByPlayerDeath() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  const engine::TypeInfo* type = gm->type();
  if (type && type->FindMethod("PlayerDied")) {
    engine::CallMethod(gm, "PlayerDied");
    return;
  }
  if (engine::GameObject* screen = gm->deathScreen.get()) screen->SetActive(true);
  gm->playerDead = true;
  gm->playing = false;
}

}  // namespace game
