#pragma once
// A breakable plank: when a collider on layer "Sword" enters its trigger
// volume, every active object below it becomes a loose physical piece (a new
// rigid body, a kick, detached, on layer "GroundOnly"), the break effect is
// spawned and the plank's own object is removed. Anything else entering the
// volume, the player's body included, leaves it whole.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace game {

class Plank : public engine::Component {
 public:
  // Level data: the effect spawned where the plank breaks (with its template's own rotation).
  std::shared_ptr<engine::Template> plankBreak;

  void OnTriggerEnter(engine::Collider* other) override;
  // Bursts the plank into its pieces.
  void Break();
};

}  // namespace game
