#pragma once
// The first-person view model of the player's gun, on an object under the
// player's camera whose first child is the visible gun (hidden until the gun
// is picked up). It fires nothing itself: every frame it eases the object's
// local pose toward rest + the sum of independent offsets (running bob,
// reload drop and spin, recoil kick, velocity lean, look sway).
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Gun : public engine::Component {
 public:
  static inline engine::Ref<Gun> Instance;

  // Level data
  float currentGunDragMultiplier = 1.0f;  // extra sway gain

  void Start() override;
  void Update() override;

  // Shows the gun: drops it 2 units and switches the visible child on; it rises back by itself.
  void SpawnGun();
  // One shot's kick; called only after a projectile actually left.
  void Shoot();
  // A spinning reload of `time` seconds and `spinAmount` full turns (time x 3, rounded half to
  // even, when spinAmount <= 0).
  void Reload(float time, int spinAmount);
  void ChangeWeapon();

  // Read-only views of the motion state.
  const engine::Vector3& startPos() const { return startPos_; }
  const engine::Vector3& desiredBob() const { return desiredBob_; }
  const engine::Vector3& recoilOffset() const { return recoilOffset_; }
  const engine::Vector3& recoilRotation() const { return recoilRotation_; }
  const engine::Vector3& speedBob() const { return speedBob_; }
  float reloadRotation() const { return reloadRotation_; }
  float desiredReloadRotation() const { return desiredReloadRotation_; }
  float reloadTime() const { return reloadTime_; }
  float reloadPosOffset() const { return reloadPosOffset_; }
  float desX() const { return desX_; }
  float desY() const { return desY_; }

 private:
  void MovementBob();
  void ReloadStep(float dt);
  void RecoilDecay(float dt);
  void VelocityLean(float dt);
  void Sway(float u);
  void RotationStep(float dt);
  void PositionStep(float u);

  engine::Ref<engine::Rigidbody> rb_;
  engine::Vector3 startPos_{0.0f};
  engine::Vector3 desiredBob_{0.0f};
  float xBob_ = 0.12f, yBob_ = 0.08f, zBob_ = 0.1f;
  float bobSpeed_ = 0.45f;
  engine::Vector3 recoilOffset_{0.0f};
  engine::Vector3 recoilRotation_{0.0f};
  engine::Vector3 recoilOffsetVel_{0.0f};
  engine::Vector3 recoilRotVel_{0.0f};
  float reloadRotation_ = 0.0f;
  float desiredReloadRotation_ = 0.0f;
  float reloadTime_ = 0.0f;
  float reloadProgress_ = 0.0f;
  float reloadPosOffset_ = 0.0f;
  float rPVel_ = 0.0f;
  float gunDrag_ = 0.2f;
  float desX_ = 0.0f, desY_ = 0.0f;
  engine::Vector3 speedBob_{0.0f};
};

}  // namespace game
