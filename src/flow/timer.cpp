/*
 * Accumulates level time as the gaps between successive clock readings. Update drives CatchUp once
 * a frame, then passes the total to the splitter record, the full run and the display. Whatever
 * ends the level must call CatchUp while Counting still holds, or the time since the last reading
 * is lost.
 */
#include "flow/timer.h"

#include <cmath>
#include <cstdio>

#include "flow/auto_splitter_data.h"
#include "flow/full_run.h"
#include "flow/game_manager.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

// For 75.25 this gives 1 minute, 15 seconds and 250 thousandths: "01:15:250".
std::string Timer::GetFormattedTime(float f) {
  if (f == 0.0f || !std::isfinite(f) || f < 0.0f) return "空";
  const double t = f;
  const double minutes = std::floor(t / 60.0);
  const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0)));
  long millis = std::lround(std::fmod(t * 1000.0, 1000.0));
  if (millis > 999) millis = 999;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02.0f:%02d:%03ld", minutes, seconds, millis);
  return buf;
}

void Timer::StartTimer() {
  stop = false;
  timer = 0.0f;
  countedUntil_ = engine::Time::time;
}

// With no GameManager in the scene the timer still counts; only `stop` can hold it then.
bool Timer::Counting() const {
  const GameManager* gm = GameManager::Instance.get();
  return !(gm && !gm->playing) && !stop;
}

void Timer::CatchUp() {
  if (!Counting()) {
    // The mark moves on even while nothing is counted, so a suspended stretch is not added in one
    // lump when counting resumes.
    countedUntil_ = engine::Time::time;
    return;
  }
  // Inside a fixed step the clock reads the step's time, so a finish found by a step counts
  // up to that step, never to the frame that happened to run it.
  if (engine::Time::time > countedUntil_) timer += static_cast<float>(engine::Time::time - countedUntil_);
  countedUntil_ = engine::Time::time;
}

void Timer::Stop() { stop = true; }

int Timer::GetMinutes() const { return static_cast<int>(std::floor(timer / 60.0f)); }

void Timer::Awake() {
  Instance = this;
  text = GetComponent<engine::Text>();
  stop = false;
  timer = 0.0f;
  FullRun::BeginAttempt();
  countedUntil_ = engine::Time::time;
}

void Timer::Update() {
  // Returning here leaves the last counted time on the display and in the splitter record.
  if (!Counting()) {
    countedUntil_ = engine::Time::time;
    return;
  }
  CatchUp();
  AutoSplitterData::inGameTime() = timer;
  FullRun::Count(timer);
  if (engine::Text* t = text.get()) t->SetText(GetFormattedTime(timer));
}

SB_REGISTER_COMPONENT(Timer, engine::Component) {
  SB_METHOD(StartTimer);
  SB_METHOD(Stop);
}

}  // namespace game
