#pragma once
// Pickups placed in a level. Touching one grants its power (or fires level
// actions), names the power in the big on-screen message, and rewinds the
// level: the player is carried back to the spawn point under the rewind effect
// and the enemies are put back, so the level is played again with the new
// power. A pickup grows into view from nothing and cannot be taken in its
// first 0.75 s (its trigger is off); each kind only says what it grants.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"

namespace engine {
class Collider;
}

namespace game {

class IPowerup {
 public:
  virtual ~IPowerup() = default;
  virtual void Activate() = 0;
};

class Powerup : public engine::Component, public IPowerup {
 public:
  // Level data: spawned where the pickup was taken (optional).
  std::shared_ptr<engine::Template> destroyFx;

  static constexpr float kColliderDelay = 0.75f;  // seconds before the trigger comes on
  static constexpr float kGrowRate = 1.5f;        // per second

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;

  void EnableCollider();

  engine::Collider* collider() const { return collider_.get(); }
  const engine::Vector3& size() const { return size_; }

 protected:
  // The big on-screen message.
  static void ShowMessage(const std::string& text);

 private:
  engine::Ref<engine::Collider> collider_;
  engine::Vector3 size_{1.0f};
};

}  // namespace game
