#pragma once
// What the player's weapons hit. An enemy is the object that carries its actor (an
// `EnemyActor`: the ragdoll's health component, the gunman, a training post) together with
// everything below it; its colliders may sit at any depth there. A level may put enemies
// under plain folder objects, so a hit finds its enemy by walking up from the touched
// collider to the nearest actor, never by taking the scene root.
#include "platform/math/mathf.h"

namespace engine {
class GameObject;
class Transform;
}

namespace game {

class Damageable;

class EnemyActor {
 public:
  virtual ~EnemyActor() = default;

  // The nearest object at or above `touched` that carries a live EnemyActor (the whole enemy
  // `touched` belongs to), or nullptr when there is none.
  static engine::GameObject* OwnerOf(engine::GameObject* touched);
  // That object's actor, or nullptr.
  static EnemyActor* Of(engine::GameObject* touched);
};

// An enemy that weapons can hurt (the ragdoll's health component and the training post
// implement it; a gunman is an actor without health).
class Damageable : public EnemyActor {
 public:
  // A hit of `damage` points at world position `damagePos`.
  virtual void Damage(int damage, engine::Vector3 damagePos) = 0;
  // The ragdoll's torso bone, whose rigid body a hit knocks back; may be null.
  virtual engine::Transform* GetTorso() = 0;

  // The actor of the enemy `touched` belongs to, if that actor can be hurt; nullptr otherwise
  // (no enemy there, or one without health).
  static Damageable* Of(engine::GameObject* touched);
};

}  // namespace game
