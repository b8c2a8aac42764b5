#pragma once
// The finish of a level: an object with a solid collider (or a trigger volume, a pad to step onto).
// When the player's body touches it the
// splitter record marks the level beaten, the win screen opens, play stops, the level's time is
// stored in the save record at the level's number and saved, and the body stops where it is.
#include "platform/core/component.h"

namespace game {

class FinishLevel : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;
  // The finish itself, as a touch by the player runs it.
  void Finish();
};

}  // namespace game
