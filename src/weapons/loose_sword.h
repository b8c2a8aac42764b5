#pragma once
// A sword flying or lying in the level: the player's thrown sword, or one an
// enemy dropped. When it strikes an enemy hard enough it deals a fixed 100,
// pushes the enemy's torso, stops and bounces back up toward the player; for
// 0.25 s after that it has no collider. Any contact with something else clears
// `player` (the hit marker is only for a clean throw).
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace engine

namespace game {

class LooseSword : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> hitSfx;  // effect and sound spawned on an enemy hit
  bool player = false;                        // thrown by the player and has touched nothing yet

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // No collider for the next 0.25 s (a dying enemy's dropped sword).
  void RemoveCollision();
  void GetReady();

  bool ready() const { return ready_; }
  engine::Rigidbody* rb() const { return rb_; }
  engine::Collider* collider() const { return collider_; }

  static constexpr float kMinHitSpeed = 15.0f;
  static constexpr int kDamage = 100;
  static constexpr float kReadyDelay = 0.25f;

 private:
  // Stops the sword and sends it up and back toward the player.
  void Bounce();

  bool ready_ = true;
  engine::Rigidbody* rb_ = nullptr;
  engine::Collider* collider_ = nullptr;
};

}  // namespace game
