/*
 * Awake registers the screen and hides it, and activating the object later starts the show through
 * OnEnable. Update then raises the image's alpha until the fade is complete. NextLevel picks the
 * scene by build index and updates the splitter record before it asks for the load.
 */
#include "flow/win_screen.h"

#include <algorithm>

#include "flow/auto_splitter_data.h"
#include "flow/timer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void WinScreen::Awake() {
  Instance = this;
  gameObject()->SetActive(false);
}

// Every activation starts again from transparent and reads the level time afresh; without a timer,
// 0 goes to the formatter, which has its own text for it.
void WinScreen::OnEnable() {
  fade_ = 0.0f;
  if (engine::Image* i = image.get()) i->color.w = 0.0f;
  if (engine::Text* t = timer.get()) {
    Timer* levelTimer = Timer::Instance.get();
    t->SetText(Timer::GetFormattedTime(levelTimer ? levelTimer->timer : 0.0f));
  }
}

void WinScreen::Update() {
  if (fade_ >= kFadeSeconds) return;
  // Capping at kFadeSeconds ends the alpha at exactly 1 and lets the early return above stop
  // further work.
  fade_ = std::min(kFadeSeconds, fade_ + engine::Time::unscaledDeltaTime);
  if (engine::Image* i = image.get()) i->color.w = fade_ / kFadeSeconds;
}

void WinScreen::NextLevel() {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // With no active scene this gives -1 + 1 = 0, the first scene.
  const int next = (active ? active->buildIndex() : -1) + 1;
  AutoSplitterData::isLoading() = 1;
  AutoSplitterData::levelID() = next;
  const int scenes = engine::SceneManager::sceneCountInBuildSettings();
  engine::Log::Info("next: " + std::to_string(next) + ", scenes: " + std::to_string(scenes));
  // Indices start at 0, so with 5 scenes the last is 4 and a next of 5 leads to the menu.
  if (next >= scenes)
    engine::SceneManager::LoadScene("Menu");
  else
    engine::SceneManager::LoadScene(next);
}

SB_REGISTER_COMPONENT(WinScreen, engine::Component) {
  SB_FIELD(timer);
  SB_FIELD(image);
  SB_METHOD(NextLevel);
}

}  // namespace game
