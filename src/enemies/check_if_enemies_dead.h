#pragma once
// A level script: once every enemy in its list is dead (health at 0, or removed whole by a
// bullet), it waits `delay` seconds, fires its level actions in order and removes its object.
// It fires once; an empty list fires on the first frame.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class Manipulate;
class Player;

class CheckIfEnemiesDead : public engine::Component {
 public:
  // Level data
  std::vector<engine::Ref<Manipulate>> actions;
  std::vector<engine::Ref<Player>> enemies;
  float delay = 0.0f;

  void FixedUpdate() override;  // deaths are found in the step: the wait starts from that step
  void Activate();

  // Listed enemies that no longer exist or have no health left.
  int DeadCount() const;
  bool done() const { return done_; }

 private:
  bool done_ = false;
};

}  // namespace game
