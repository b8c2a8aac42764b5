#pragma once
// The rewind pickup: grants no power but fires its level actions (opening a
// door, say) before the rewind carries the player back to the spawn point.
#include <vector>

#include "platform/core/object.h"
#include "weapons/manipulate.h"
#include "weapons/powerup.h"

namespace game {

class RewindPickup : public Powerup {
 public:
  static constexpr const char* kMessage = "倒带";

  // Level data: fired in order when the pickup is taken.
  std::vector<engine::Ref<Manipulate>> actions;

  void Activate() override;
};

}  // namespace game
