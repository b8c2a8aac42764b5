#pragma once
// Puffs smoke when a foot's trigger volume touches the ground, at most once per cooldown.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace game {

class SmokeLeg : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> smokeFx;
  float cooldown = 0.5f;  // seconds between puffs

  void OnTriggerEnter(engine::Collider* other) override;
  void GetReady();

  bool ready() const { return ready_; }

 private:
  bool ready_ = true;
};

}  // namespace game
