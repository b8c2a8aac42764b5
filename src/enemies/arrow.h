#pragma once
// An archer's arrow in flight and on impact. Its collider is off for its first 0.25 s, so it
// cannot hit its own archer; it turns along its path as it flies. Its first contact decides: the
// player is hurt for 90, unless blocking with the sword while facing the arrow (sparks, no harm);
// an enemy takes 100; the ground keeps it, silent, for 5 s with debris coloured like the surface;
// anything else removes it.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace engine

namespace game {

class Arrow : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> swordHit;  // sparks of a blocked arrow
  std::shared_ptr<engine::Template> blood;     // blood of a hit
  std::shared_ptr<engine::Template> arrowHit;  // debris of an arrow striking ground

  static constexpr float kColliderDelay = 0.25f;
  static constexpr int kPlayerDamage = 90;
  static constexpr int kEnemyDamage = 100;
  // A blocking player is safe from an arrow whose path to the player makes more than this angle
  // with the player's facing (it came from within 80 degrees of where the player looks).
  static constexpr float kBlockAngle = 100.0f;
  static constexpr float kStuckTime = 5.0f;
  static constexpr float kTurnRate = 5.0f;

  void Awake() override;
  void FixedUpdate() override;  // turns a body in flight: in the step
  void OnCollisionEnter(const engine::Collision& collision) override;
  void ActivateCollider();

  bool done() const { return done_; }
  engine::Rigidbody* rb() const { return rb_; }
  engine::Collider* collider() const { return collider_; }

 private:
  void StickInGround(const engine::Collision& collision);

  engine::Collider* collider_ = nullptr;
  engine::Rigidbody* rb_ = nullptr;
  bool done_ = false;
};

}  // namespace game
