#pragma once
// Ends the level by the player's death on behalf of a weapon hit.
namespace game {

// Calls the game manager's PlayerDied when the level-end operations are in the build; until then
// it applies the state that death leaves behind (death screen shown, playerDead set, playing
// cleared). Does nothing without a game manager.
void EndRunByPlayerDeath();

}  // namespace game
