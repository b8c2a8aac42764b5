#pragma once
// Makes any collider or trigger volume deadly: the player touching it ends the run at once (the
// level's one death path), with an optional effect where it touched; a living enemy touching it
// takes 5000 damage (a dead one is left alone). Levels put one under their floor so a fall off the
// edge ends the run, and the spike traps carry one on their spikes. Nothing happens while a rewind
// runs.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace engine {
class GameObject;
}

namespace game {

class KillPlayer : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> blood;  // optional: created where the player touched

  static constexpr int kEnemyDamage = 5000;

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Touched(engine::GameObject* other);
};

}  // namespace game
