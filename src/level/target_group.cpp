/*
 * Polls the targets each frame and, when none is left, schedules Activate by name to run the
 * actions.
 */
#include "level/target_group.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "weapons/manipulate.h"

namespace game {

int TargetGroup::ShotCount() const {
  int n = 0;
  for (const auto& t : targets) {
    const engine::GameObject* target = t.get();
    // An entry that refers to nothing also counts as shot, so it cannot hold the group back.
    if (!target || target->IsDestroyPending()) ++n;
  }
  return n;
}

void TargetGroup::Update() {
  if (done_ || ShotCount() < static_cast<int>(targets.size())) return;
  // Latched before the delay starts, or each Update during the wait would schedule another
  // Activate.
  done_ = true;
  Invoke("Activate", delay);
}

void TargetGroup::Activate() {
  // A level action may tear things down: take the list as it stands now.
  const std::vector<engine::Ref<Manipulate>> fire = actions;
  for (const auto& a : fire)
    if (Manipulate* action = a.get()) action->Activate();
  engine::Destroy(gameObject());
}

SB_REGISTER_COMPONENT(TargetGroup, engine::Component) {
  SB_FIELD(targets);
  SB_FIELD(actions);
  SB_FIELD(delay);
  SB_METHOD(Activate);
}

}  // namespace game
