/*
 * Fills and fades in the screen shown at the end of a level. Activating the object runs OnEnable,
 * which restarts the fade and shows provisional texts from the level timer and the stored best.
 * ShowResult then overwrites them with the finish's own figures, so it has to come after
 * activation. Both go through ShowMedals, and NextLevel leaves for the following scene.
 */
#include "flow/win_screen.h"

#include <algorithm>

#include "flow/auto_splitter_data.h"
#include "flow/full_run.h"
#include "flow/level_info.h"
#include "flow/medals.h"
#include "flow/personal_bests.h"
#include "flow/timer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// Tolerates a missing widget, and writes the colour every time so that a tint from an earlier
// result does not linger.
void Show(engine::Text* t, const std::string& s, engine::Vector4 color = {1, 1, 1, 1}) {
  if (!t) return;
  t->SetText(s);
  t->color = color;
}

}  // namespace

void WinScreen::Awake() {
  Instance = this;
  gameObject()->SetActive(false);
}

void WinScreen::OnEnable() {
  fade_ = 0.0f;
  if (engine::Image* i = image.get()) i->color.w = 0.0f;
  Timer* levelTimer = Timer::Instance.get();
  const float seconds = levelTimer ? levelTimer->timer : 0.0f;
  if (engine::Text* t = timer.get()) t->SetText(Timer::GetFormattedTime(seconds));
  // Until a finish hands over its result, the screen shows the stored best and nothing against it.
  const int level = AutoSplitterData::levelID();
  Show(best.get(), Timer::GetFormattedTime(PersonalBests::Of(level)));
  Show(difference.get(), "");
  Show(newBest.get(), "");
  ShowMedals(level, seconds);
}

// With 41.5 s against a previous best of 42 s, the best reads 41.5 s, the difference is -0.5 in
// kFaster and "NEW BEST" shows. An equal time is not a new best and its difference stays white.
void WinScreen::ShowResult(int level, float seconds, float previousBest) {
  const bool first = previousBest <= 0.0f;
  // A time of zero is no result, so it cannot count as a best even when none is stored.
  const bool beaten = seconds > 0.0f && (first || seconds < previousBest);
  Show(best.get(), Timer::GetFormattedTime(beaten ? seconds : previousBest));
  if (first)
    Show(difference.get(), "");
  else
    Show(difference.get(), FullRun::FormatDifference(seconds - previousBest),
         seconds < previousBest ? kFaster : seconds > previousBest ? kSlower : engine::Vector4(1, 1, 1, 1));
  Show(newBest.get(), beaten ? "NEW BEST" : "", MedalColor(Medal::kGold));
  ShowMedals(level, seconds);
}

void WinScreen::ShowMedals(int level, float seconds) {
  const LevelInfo& info = LevelInfo::Of(level);
  const Medal earned = MedalFor(seconds, info);
  Show(medal.get(), MedalText(earned), MedalColor(earned));
  // The next medal follows from the one just earned; kNone means there is none left to name, so
  // the line is cleared.
  const Medal next = NextMedal(earned, info);
  if (next == Medal::kNone)
    Show(nextMedal.get(), "");
  else
    Show(nextMedal.get(), "NEXT " + MedalText(next) + " " + Timer::GetFormattedTime(MedalTime(next, info)), MedalColor(next));
}

void WinScreen::Update() {
  if (fade_ >= kFadeSeconds) return;
  // The clamp ends the fade at exactly full opacity, and unscaled time keeps it running whatever
  // the time scale is.
  fade_ = std::min(kFadeSeconds, fade_ + engine::Time::unscaledDeltaTime);
  if (engine::Image* i = image.get()) i->color.w = fade_ / kFadeSeconds;
}

void WinScreen::NextLevel() {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // Build indices start at 0, so with 6 scenes index 4 leads to 5, and index 5 gives 6, which
  // falls back to the menu. Without an active scene the sum is 0, the first scene.
  const int next = (active ? active->buildIndex() : -1) + 1;
  AutoSplitterData::isLoading() = 1;
  AutoSplitterData::levelID() = next;
  const int scenes = engine::SceneManager::sceneCountInBuildSettings();
  engine::Log::Info("next: " + std::to_string(next) + ", scenes: " + std::to_string(scenes));
  if (next >= scenes)
    engine::SceneManager::LoadScene("Menu");
  else
    engine::SceneManager::LoadScene(next);
}

SB_REGISTER_COMPONENT(WinScreen, engine::Component) {
  SB_FIELD(timer);
  SB_FIELD(image);
  SB_FIELD(best);
  SB_FIELD(difference);
  SB_FIELD(newBest);
  SB_FIELD(medal);
  SB_FIELD(nextMedal);
  SB_METHOD(NextLevel);
}

}  // namespace game
