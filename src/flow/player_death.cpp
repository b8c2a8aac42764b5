/*
 * Passes a death to the current GameManager, if there is one.
 */
#include "flow/player_death.h"

#include "flow/game_manager.h"

namespace game {

void EndRunByPlayerDeath() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlayerDied();
}

}  // namespace game
