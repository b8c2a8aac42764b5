#pragma once
// A trigger volume that wakes a list of objects the first time the player
// walks into it, then removes itself. The objects are put to sleep before
// the level's first frame.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class SpawnOnTrigger : public engine::Component {
 public:
  // Level data
  std::vector<engine::Ref<engine::GameObject>> toSpawn;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
