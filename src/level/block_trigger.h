#pragma once
// A trigger volume that fires its level actions once the player has held the
// sword's block for `holdTime` seconds while standing in it: a level teaches
// the block with it.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class Manipulate;

class BlockTrigger : public engine::Component {
 public:
  // Level data
  float holdTime = 0.6f;
  std::vector<engine::Ref<Manipulate>> actions;

  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override { OnTriggerStay(other); }
  void OnTriggerStay(engine::Collider* other) override;

  bool done() const { return done_; }

 private:
  bool playerInside_ = false;  // seen in this physics step
  float held_ = 0.0f;
  bool done_ = false;
};

}  // namespace game
