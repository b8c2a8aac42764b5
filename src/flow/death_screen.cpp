/*
 * Both buttons work by loading a scene by name; RestartLevel does nothing without an active scene.
 */
#include "flow/death_screen.h"

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace game {

void DeathScreen::RestartLevel() {
  if (engine::Scene* s = engine::SceneManager::GetActiveScene()) engine::SceneManager::LoadScene(s->name());
}

void DeathScreen::MainMenu() {
  engine::SceneManager::LoadScene("Menu");
  // The time scale is static, not part of the scene being left.
  engine::Time::timeScale = 1.0f;
}

SB_REGISTER_COMPONENT(DeathScreen, engine::Component) {
  SB_METHOD(RestartLevel);
  SB_METHOD(MainMenu);
}

}  // namespace game
