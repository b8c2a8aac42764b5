#pragma once
// The one entry for "the player died now": enemy bullets, kill volumes and anything else that
// ends the run outright call this.
namespace game {

// GameManager.PlayerDied on the level's manager; nothing without one (a bare test scene).
void EndRunByPlayerDeath();

}  // namespace game
