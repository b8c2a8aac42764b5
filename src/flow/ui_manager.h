#pragma once
// The level's pause menu: "Cancel" (Escape, the gamepad's Start, the on-screen II button) opens
// and closes it while the level runs. Open, the game stands still (time scale 0) and the mouse is
// free for the menu's buttons; closed, time runs again and the mouse goes back to looking.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class UIManager : public engine::Component {
 public:
  static inline engine::Ref<UIManager> Instance;

  engine::Ref<engine::GameObject> pauseMenu;

  void Awake() override;
  void Update() override;

  // Opens or closes the pause menu; does nothing once the level has ended (death or finish).
  void TogglePause();
  // Loads "Menu" at normal speed.
  void MainMenu();
  // Time scale 1; the menu's visibility is left alone (the level's end calls this).
  void HidePause();
  // Time scale 0; nothing else.
  void ShowPause();
};

}  // namespace game
