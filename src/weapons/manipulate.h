#pragma once
// The common base of every level action that something can fire: a button, a
// pickup, the death of an enemy group. One operation: Activate(). It lives with
// the weapons, the lowest folder that fires actions (the rewind pickup), so the
// pickups, the enemies and the level objects all reach it; the actions
// themselves (moving, rotating, spawning) are level objects.
#include "platform/core/component.h"

namespace game {

class Manipulate : public engine::Component {
 public:
  virtual void Activate() = 0;
};

}  // namespace game
