#pragma once
// A level action that wakes a list of prepared (inactive) objects a set
// time after it is fired. The wake-up always goes through the delayed call,
// even with no delay, so it happens in the delayed-call phase of the frame.
#include <vector>

#include "weapons/manipulate.h"
#include "platform/core/object.h"

namespace game {

class SpawnAction : public Manipulate {
 public:
  // Level data
  std::vector<engine::Ref<engine::GameObject>> enemies;  // objects to activate
  float delay = 0.0f;                                    // seconds from Activate() to the wake-up

  void Activate() override;
  void Active();
};

}  // namespace game
