#pragma once
// The death screen's buttons: try the level again, or back to the menu. The game manager shows
// the screen's object when the player dies.
#include "platform/core/component.h"

namespace game {

class DeathScreen : public engine::Component {
 public:
  // Loads the active scene again by its name: a fresh timer and game manager; stored times stay.
  void RestartLevel();
  // Loads "Menu", then sets the time scale to 1.
  void MainMenu();
};

}  // namespace game
