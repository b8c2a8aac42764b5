/*
 * Carries out the main menu's actions by passing each one to the scene manager, the full-run
 * state, the sound set or the application.
 */
#include "flow/lobby.h"

#include "flow/full_run.h"
#include "flow/sound_set.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/registry.h"

namespace game {

void Lobby::Play() { engine::SceneManager::LoadScene("Level0"); }

void Lobby::PlayFullRun() {
  // The run is started before the scene load is requested. The count leaves out build index 0, so
  // 11 scenes give 10.
  FullRun::Start(engine::SceneManager::sceneCountInBuildSettings() - 1);
  engine::SceneManager::LoadScene("Level0");
}

void Lobby::Exit() { engine::Application::Quit(); }

void Lobby::PlayButton() {
  if (SoundSet* s = SoundSet::On(sfx.get())) s->Randomize();
}

void Lobby::LoadPage(const std::string& page) {
  // The address comes from the caller, so it is checked before it reaches OpenURL.
  if (!engine::Application::IsWebAddress(page)) {
    engine::Log::Warning("LoadPage: refused \"" + page + "\": only http:// and https:// pages are opened");
    return;
  }
  engine::Application::OpenURL(page);
}

SB_REGISTER_COMPONENT(Lobby, engine::Component) {
  SB_FIELD(sfx);
  SB_METHOD(Play);
  SB_METHOD(PlayFullRun);
  SB_METHOD(Exit);
  SB_METHOD(PlayButton);
  SB_METHOD(LoadPage);
}

}  // namespace game
