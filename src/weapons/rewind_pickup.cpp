/*
 * Shows the message, then fires the linked actions in list order, skipping references that are
 * empty.
 */
#include "weapons/rewind_pickup.h"

#include "platform/data/registry.h"

namespace game {

void RewindPickup::Activate() {
  ShowMessage(kMessage);
  for (const auto& action : actions)
    if (Manipulate* m = action.get()) m->Activate();
}

SB_REGISTER_COMPONENT(RewindPickup, Powerup) { SB_FIELD(actions); }

}  // namespace game
