/*
 * Update turns the "Cancel" press into TogglePause, which changes the menu, the time scale, the
 * manager's paused flag and the cursor together. HidePause and ShowPause write just the time
 * scale, so the other three stay as they were.
 */
#include "flow/ui_manager.h"

#include "flow/game_manager.h"
#include "flow/settings.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"

namespace game {

void UIManager::Awake() {
  Instance = this;
  Settings::closedFrame = -1;  // a new level: no screen closed in it yet
}

// The frame check keeps a press that has just closed the settings screen from toggling the pause
// menu in the same frame.
void UIManager::Update() {
  // An open settings screen takes "Cancel" itself (it goes back to the pause menu).
  if (engine::Input::GetButtonDown("Cancel") && !Settings::Open && Settings::closedFrame != engine::Time::frameCount)
    TogglePause();
}

void UIManager::TogglePause() {
  GameManager* gm = GameManager::Instance.get();
  engine::GameObject* menu = pauseMenu.get();
  if (!gm || !menu || gm->playerDead || !gm->playing) return;
  // The menu's own active flag picks the direction, and all the rest follows from this value:
  // shown gives time scale 1, paused false and a locked cursor.
  const bool wasShown = menu->activeSelf();
  engine::Time::timeScale = wasShown ? 1.0f : 0.0f;
  menu->SetActive(!wasShown);
  gm->paused = !wasShown;
  if (gm->paused)
    engine::Cursor::Release();
  else
    engine::Cursor::Lock();
}

void UIManager::MainMenu() {
  engine::SceneManager::LoadScene("Menu");
  engine::Time::timeScale = 1.0f;
}

void UIManager::HidePause() { engine::Time::timeScale = 1.0f; }

void UIManager::ShowPause() { engine::Time::timeScale = 0.0f; }

SB_REGISTER_COMPONENT(UIManager, engine::Component) {
  SB_FIELD(pauseMenu);
  SB_METHOD(TogglePause);
  SB_METHOD(MainMenu);
  SB_METHOD(HidePause);
  SB_METHOD(ShowPause);
}

}  // namespace game
