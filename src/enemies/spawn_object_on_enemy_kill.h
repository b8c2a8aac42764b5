#pragma once
// On an enemy: hides `spawnObject` when created and shows it once the enemy's health runs out.
// An enemy removed whole (a bullet) takes this component with it, and nothing is shown.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class Player;

class SpawnObjectOnEnemyKill : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::GameObject> spawnObject;

  void Awake() override;
  void Update() override;
  void ActivateObject();

 private:
  engine::Ref<Player> player_;
};

}  // namespace game
