#include "flow/slow_motion.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "flow/game_state.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {
namespace {

// The level is in play: not paused, not ended, not being rewound.
bool InPlay() {
  const GameManager* gm = GameManager::Instance.get();
  return gm && gm->playing && !gm->playerDead && !gm->paused && !gm->isRewinding;
}

}  // namespace

void SlowMotion::Awake() { Instance = this; }

void SlowMotion::OnDestroy() {
  // A scene load in the middle of one: the next scene starts at normal speed whoever sets it.
  if (running_) End(true);
  if (Instance.get() == this) Instance.reset();
}

void SlowMotion::OnEnemyKilled() {
  if (SlowMotion* s = Instance.get()) s->EnemyKilled();
}

void SlowMotion::CancelRunning() {
  if (SlowMotion* s = Instance.get()) s->Cancel();
}

void SlowMotion::EnemyKilled() {
  const GameState* settings = GameState::Instance.get();
  if (!settings || !settings->slowmo || !InPlay()) return;
  // Normal speed, or the slow motion's own: anything else is another owner's (a frozen game).
  if (engine::Time::timeScale != (running_ ? written_ : 1.0f)) return;
  running_ = true;
  elapsed_ = 0.0f;
  // From the kill's own moment (a step's, when a step found it), which the engine's time scale
  // also starts from, so the slow motion covers the same game time at every frame rate.
  startTime_ = engine::World::Get().stepUnscaledTime();
  // Kept above 0, so the slow motion can never be taken for a pause.
  Write(std::clamp(scale, 0.05f, 1.0f));
}

void SlowMotion::Cancel() {
  if (running_) End(true);
}

void SlowMotion::Update() {
  if (!running_) return;
  if (engine::Time::timeScale != written_) {
    End(false);  // the pause menu, the level's end or a menu took the time scale: theirs now
    return;
  }
  if (!InPlay()) {
    End(true);
    return;
  }
  elapsed_ = static_cast<float>(engine::Time::unscaledTime - startTime_);
  const float low = std::clamp(scale, 0.05f, 1.0f);
  const float easing = std::max(recover, 0.0f);
  // The scale written holds for the next frame: the curve's value at that frame's middle (its
  // length taken as this one's), so the game time it covers does not depend on the frame rate.
  const float at = elapsed_ + 0.5f * engine::Time::unscaledDeltaTime;
  if (at >= hold + easing) {
    End(true);
    return;
  }
  const float u = at <= hold || easing <= 0.0f ? 0.0f : std::min(1.0f, (at - hold) / easing);
  const float smooth = u * u * (3.0f - 2.0f * u);  // leaves the low gently and lands softly on 1
  Write(low + (1.0f - low) * smooth);
}

void SlowMotion::Write(float timeScale) {
  engine::Time::timeScale = timeScale;
  written_ = timeScale;
  // The pitch goes the same share of its way back as the time scale does.
  const float low = std::clamp(scale, 0.05f, 1.0f);
  const float back = low < 1.0f ? (timeScale - low) / (1.0f - low) : 1.0f;
  engine::AudioListener::pitch = pitch + (1.0f - pitch) * std::clamp(back, 0.0f, 1.0f);
}

void SlowMotion::End(bool restore) {
  running_ = false;
  if (restore && engine::Time::timeScale == written_) engine::Time::timeScale = 1.0f;
  written_ = 1.0f;
  engine::AudioListener::pitch = 1.0f;
}

SB_REGISTER_COMPONENT(SlowMotion, engine::Component) {
  SB_FIELD(scale);
  SB_FIELD(hold);
  SB_FIELD(recover);
  SB_FIELD(pitch);
  SB_METHOD(EnemyKilled);
  SB_METHOD(Cancel);
}

}  // namespace game
