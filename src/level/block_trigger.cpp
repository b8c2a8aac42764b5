/*
 * Trigger reports raise a flag that the next FixedUpdate reads and clears, so presence must be
 * reported anew for each step. The hold time builds up from those steps, and the actions run once.
 */
#include "level/block_trigger.h"

#include "weapons/manipulate.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "weapons/sword.h"

namespace game {

void BlockTrigger::FixedUpdate() {
  // Trigger reports of the previous step arrived after it; a step without one means the player left.
  const Sword* sword = Sword::Instance.get();
  const bool blockingInside = playerInside_ && sword && sword->IsBlocking();
  playerInside_ = false;
  if (done_) return;
  // One step outside or without the block resets the count, so the hold must be unbroken.
  held_ = blockingInside ? held_ + engine::Time::fixedDeltaTime : 0.0f;
  // The small tolerance absorbs float error in the summed steps, which could otherwise cost one
  // extra step.
  if (held_ + 1e-4f < holdTime) return;
  done_ = true;
  for (const auto& action : actions)
    if (Manipulate* m = action.get()) m->Activate();
}

void BlockTrigger::OnTriggerStay(engine::Collider* other) {
  if (other && other->gameObject()->layer() == engine::LayerMask::NameToLayer("Player")) playerInside_ = true;
}

SB_REGISTER_COMPONENT(BlockTrigger, engine::Component) {
  SB_FIELD(holdTime);
  SB_FIELD(actions);
}

}  // namespace game
