#pragma once
// The first-person sword rig under the camera. Reads the attack ("Fire1"),
// block ("Fire2") and throw (key F) inputs, drives the rig's animation state
// machine (data/animations/sword.json), and turns the throw animation's
// release into a flying loose sword. Swings and throws start only from the
// machine's "Idle" state, so the machine rests elsewhere while the sword is not
// held.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class PlayerSword;
class RandomSfx;

class Sword : public engine::Component {
 public:
  static inline engine::Ref<Sword> Instance;

  // Level data
  engine::Ref<engine::Transform> mainSword;      // the held model; a throw starts from its pose
  std::shared_ptr<engine::Template> sword;       // the loose sword a throw spawns
  engine::Ref<RandomSfx> audio;                  // swing sounds
  engine::Ref<PlayerSword> playerSword;          // the blade's hit detector
  engine::Ref<engine::GameObject> AttackBtn;     // the on-screen attack button

  // Set by the "Throw" animation at its release; cleared when the throw happens.
  bool throwSword = false;
  // The player holds the sword.
  bool pickedUp = false;
  // "Fire2" is held this frame.
  bool blocking = false;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The player now holds the sword: plays "Pickup" and shakes the camera.
  void Pickup();
  // Holding the picked-up sword in the block pose.
  bool IsBlocking() const { return blocking && pickedUp; }
  // Plays "RemoveSword" (the player's death); the sword still counts as held.
  void RemoveSword();
  void GetReadyToThrow() { readyToThrow_ = true; }

  bool readyToThrow() const { return readyToThrow_; }
  engine::Animator* animator() const { return animator_.get(); }

  // Forces and shakes of a throw.
  static constexpr float kThrowForce = 16000.0f;
  static constexpr float kThrowTorque = -4050.0f;
  static constexpr float kThrowMaxAngularVelocity = 300.0f;
  static constexpr float kThrowCooldown = 0.2f;

 private:
  void CheckIfThrowSword();
  void ThrowSword();

  engine::Ref<engine::Animator> animator_;
  bool readyToThrow_ = true;
};

}  // namespace game
