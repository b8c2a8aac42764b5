#include "flow/finish_level.h"

#include "flow/auto_splitter_data.h"
#include "flow/full_run.h"
#include "flow/game_manager.h"
#include "flow/personal_bests.h"
#include "flow/player_link.h"
#include "flow/save_manager.h"
#include "flow/timer.h"
#include "flow/win_screen.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace game {

void FinishLevel::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->layer() != engine::LayerMask::NameToLayer("Player")) return;
  Finish();
}

void FinishLevel::OnTriggerEnter(engine::Collider* other) {
  if (!other || other->gameObject()->layer() != engine::LayerMask::NameToLayer("Player")) return;
  Finish();
}

void FinishLevel::Finish() {
  GameManager* gm = GameManager::Instance.get();
  // A level that already ended stays as it ended: a body touching the finish after the player's
  // death (pushed, or carried) must not store a time or put the win screen over the death screen.
  if (gm && !gm->playing) return;
  if (Timer* timer = Timer::Instance.get()) timer->CatchUp();
  AutoSplitterData::levelBeaten() = 1;
  Timer* timer = Timer::Instance.get();
  const int level = AutoSplitterData::levelID();
  // The personal best has its own key; the save record below keeps the latest finish.
  const float seconds = timer ? timer->timer : 0.0f;
  const float previousBest = timer ? PersonalBests::Submit(level, seconds) : PersonalBests::Of(level);
  FullRun::LevelFinished(level, seconds);
  if (WinScreen* win = WinScreen::Instance.get()) {
    win->gameObject()->SetActive(true);
    if (timer) win->ShowResult(level, seconds, previousBest);
  }
  if (gm) gm->LevelDone();
  SaveManager* saves = SaveManager::Instance.get();
  if (saves && timer) {
    if (saves->state.SetTime(AutoSplitterData::levelID(), timer->timer))
      saves->Save();
    else
      engine::Log::Warning("Finish: level number " + std::to_string(AutoSplitterData::levelID()) +
                           " has no place in the save record; the time is not stored");
  }
  if (engine::Rigidbody* rb = PlayerLink::rb.get()) rb->isKinematic = true;
}

SB_REGISTER_COMPONENT(FinishLevel, engine::Component) {}

}  // namespace game
