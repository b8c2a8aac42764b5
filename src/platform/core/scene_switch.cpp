/*
 * Lets data change the scene or quit through methods registered by name. Both loads check the
 * build list first and turn an unknown index or name into a warning, so the running scene stays.
 * ReloadScene skips that check, so a scene outside the list can be reloaded.
 */
#include "platform/core/scene_switch.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/registry.h"

namespace engine {

void SceneSwitch::LoadScene(int buildIndex) {
  if (SceneManager::GetSceneNameByBuildIndex(buildIndex).empty()) {
    Log::Warning("SceneSwitch: no scene at build index " + std::to_string(buildIndex));
    return;
  }
  SceneManager::LoadScene(buildIndex);
}

void SceneSwitch::LoadSceneByName(const std::string& name) {
  if (SceneManager::GetBuildIndexByName(name) < 0) {
    Log::Warning("SceneSwitch: no scene named \"" + name + "\" in the build list");
    return;
  }
  SceneManager::LoadScene(name);
}

void SceneSwitch::ReloadScene() {
  SceneManager::ReloadActiveScene();
}

void SceneSwitch::Quit() { Application::Quit(); }

SB_REGISTER_COMPONENT(SceneSwitch, Component) {
  SB_METHOD(LoadScene);
  SB_METHOD(LoadSceneByName);
  SB_METHOD(ReloadScene);
  SB_METHOD(Quit);
}

}  // namespace engine
