#pragma once
// The one path by which a run ends in the player's death (a bullet, a kill volume, the player's
// health).
namespace game {

// Calls the game manager's PlayerDied when the level-end operations are in the build. Until then:
// the first call sets playerDead and clears playing; a level that wires a death screen shows it,
// and a level without one starts over (the active scene reloads at the end of the frame), so a
// death never leaves the player stuck. Does nothing without a game manager.
void EndRunByPlayerDeath();

}  // namespace game
