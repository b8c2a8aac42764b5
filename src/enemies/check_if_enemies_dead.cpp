/*
 * Each fixed step compares the number of dead entries with the length of the list; the first match
 * latches a flag, so the delayed call to the firing method is scheduled once.
 */
#include "enemies/check_if_enemies_dead.h"

#include "enemies/player.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "weapons/manipulate.h"

namespace game {

int CheckIfEnemiesDead::DeadCount() const {
  int n = 0;
  for (const auto& e : enemies) {
    const Player* enemy = e.get();
    if (!enemy || enemy->IsDestroyPending() || enemy->hp <= 0) ++n;
  }
  return n;
}

void CheckIfEnemiesDead::FixedUpdate() {
  if (done_) return;
  // An enemy listed twice counts twice on both sides, so duplicates do not hold the actions back.
  // An empty list passes at once, since 0 < 0 is false.
  if (DeadCount() < static_cast<int>(enemies.size())) return;
  done_ = true;
  Invoke("Activate", delay);
}

void CheckIfEnemiesDead::Activate() {
  // A level action may load or tear things down: take the list as it stands now.
  const std::vector<engine::Ref<Manipulate>> fire = actions;
  for (const auto& a : fire)
    if (Manipulate* action = a.get()) action->Activate();
  engine::Destroy(gameObject());
}

SB_REGISTER_COMPONENT(CheckIfEnemiesDead, engine::Component) {
  SB_FIELD(actions);
  SB_FIELD(enemies);
  SB_FIELD(delay);
  SB_METHOD(Activate);
}

}  // namespace game
