#pragma once
// The pick-up volume on a loose sword (a trigger on a child of it): the player
// walking into it, or standing in it, takes the sword back once the volume has
// been ready for 0.5 s, so a sword just thrown is not caught at once.
#include "platform/core/component.h"

namespace engine {
class Collider;
}

namespace game {

class PickupSword : public engine::Component {
 public:
  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override { TryPickup(other); }
  void OnTriggerStay(engine::Collider* other) override { TryPickup(other); }

  void GetReady() { ready_ = true; }
  bool ready() const { return ready_; }

  static constexpr float kReadyDelay = 0.5f;

 private:
  void TryPickup(engine::Collider* other);
  bool ready_ = false;
};

}  // namespace game
