#pragma once
// What the player's weapons can hurt. The enemy actor, whose folder sits above
// the weapons', implements it; a blade, a thrown sword or an arrow finds it on
// the root object of whatever enemy collider it touched.
#include "platform/math/mathf.h"

namespace engine {
class GameObject;
class Transform;
}

namespace game {

class Damageable {
 public:
  virtual ~Damageable() = default;
  // A hit of `damage` points at world position `damagePos`.
  virtual void Damage(int damage, engine::Vector3 damagePos) = 0;
  // The ragdoll's torso bone, whose rigid body a hit knocks back; may be null.
  virtual engine::Transform* GetTorso() = 0;

  // The first live component implementing Damageable on the root of `touched`'s
  // hierarchy, or nullptr.
  static Damageable* OnRootOf(engine::GameObject* touched);
};

}  // namespace game
