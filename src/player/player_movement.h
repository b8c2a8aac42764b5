#pragma once
// The player's body: a rigid body with a capsule collider moved by forces,
// impulses and a few direct writes. Holds the body's whole state record and
// runs the fixed-step movement pipeline (input forces relative to the heading,
// speed caps, counter-movement, the hard speed limit, extra air gravity, idle
// handling on ramps), the jump, crouch and slide rules, the contact
// classification with its grace steps, landing reactions and the vault.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
class Collider;
struct Collision;
}  // namespace engine

namespace game {

class AlideAudio;

// One contact point as the body's contact handling sees it.
struct SurfaceContact {
  engine::Vector3 point{0.0f};
  engine::Vector3 normal{0.0f, 1.0f, 0.0f};
};

class PlayerMovement : public engine::Component {
 public:
  static inline engine::Ref<PlayerMovement> Instance;

  // Level data: references
  engine::Ref<engine::Transform> playerCam;    // camera rig; origin and direction of the aim ray
  engine::Ref<engine::Transform> orientation;  // heading: its forward and right are the movement axes
  engine::LayerMask whatIsGround;              // ground, walls and vault tops
  engine::LayerMask whatIsHittable;            // what the aim ray can hit
  std::shared_ptr<engine::Template> playerJumpSmokeFx;
  std::shared_ptr<engine::Template> playerSmokeFx;
  std::shared_ptr<engine::Template> footstepFx;
  engine::Ref<AlideAudio> slideAudio;
  engine::Ref<engine::ParticleSystem> ps;      // speed lines (may be absent)
  // Level data: flags
  bool dead = false;
  bool exploded = false;

  // Tuning constants
  static constexpr float moveSpeed = 6000.0f;
  static constexpr float maxSpeed = 22.0f;
  static constexpr float counterMovement = 0.14f;
  static constexpr float threshold = 0.01f;
  static constexpr float slideForce = 800.0f;
  static constexpr float slideCounterMovement = 0.12f;
  static constexpr float kCrawlSpeed = 2.0f;  // a crouch under a low ceiling slower than this crawls
  static inline const engine::Vector3 crouchScale{1.0f, 1.05f, 1.0f};
  static constexpr float jumpForce = 13.0f;
  static constexpr int jumpCounterResetTime = 10;
  static constexpr float maxSlopeAngle = 35.0f;
  static constexpr int delay = 5;

  // Run-time state
  engine::Rigidbody* rb = nullptr;
  engine::Collider* playerCollider = nullptr;
  float playerHeight = 0.0f;
  engine::Vector3 playerScale{1.0f};
  float x = 0.0f, y = 0.0f;
  bool jumping = false;
  bool crouching = false;
  bool sliding = false;
  bool grounded = false;  // level data may preset it
  bool surfing = false;
  bool onRamp = false;
  engine::Vector3 normalVector{0.0f, 1.0f, 0.0f};
  bool readyToJump = true;
  int resetJumpCounter = 0;
  bool secondJump = true;
  int jumpsLeft = 1;
  int maxJumps = 1;
  int readyToCounterX = 0, readyToCounterY = 0;
  bool cancellingGrounded = false, cancellingSurf = false;
  int groundCancel = 0, surfCancel = 0;
  float fallSpeed = 0.0f;
  engine::Vector3 lastMoveSpeed{0.0f};
  float distance = 0.0f;  // footstep accumulator: a step once it passes 300
  // Emission rate multiplier of the speed lines, refreshed every movement step.
  float speedLinesRate = 0.0f;

  // Lifecycle
  void Awake() override;
  void Start() override;
  void Update() override;
  // fallSpeed and lastMoveSpeed from the body's velocity: once a frame, and before every movement
  // step, so a contact begun in the second step of a 30 fps frame sees the velocity before its own
  // step, as at 60 fps.
  void SampleVelocity();
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionStay(const engine::Collision& c) override;

  // Intent, handed over every frame by PlayerInput.
  void SetInput(const engine::Vector2& dir, bool crouch, bool jump);
  // The fixed-step pipeline, once per physics step.
  void Movement(float inputX, float inputY);
  // (sideways, forward) horizontal speed relative to the heading.
  engine::Vector2 FindVelRelativeToLook() const;
  bool IsHoldingAgainstHorizontalVel(const engine::Vector2& vel) const;
  bool IsHoldingAgainstVerticalVel(const engine::Vector2& vel) const;

  void Jump();
  void StartCrouch();
  void StopCrouch();

  // Footstep effects spaced by the distance run on the ground (once per rendered frame).
  void Footsteps(float dt);
  // One camera shake sized by the body's speed; schedules the next one 0.2 s later.
  void CameraShake();
  static constexpr float kSmallestShake = 0.01f;  // speed shakes below this magnitude are skipped

  // The world point the view ray meets within 100 m on whatIsHittable.
  engine::Vector3 HitPoint() const;

  engine::Vector3 GetVelocity() const;
  float GetFallSpeed() const { return GetVelocity().y; }
  engine::Rigidbody* GetRb() const { return rb; }
  engine::Collider* GetPlayerCollider() const { return playerCollider; }
  engine::Transform* GetPlayerCamTransform() const { return playerCam.get(); }
  bool IsCrouching() const { return crouching; }
  bool IsDead() const { return dead; }

  // Contact handling on the body's own terms (the physics callbacks convert to these).
  void ContactBegan(int otherLayer, const std::vector<SurfaceContact>& contacts);
  void ContactContinues(int otherLayer, const std::vector<SurfaceContact>& contacts);
  // True when the last contact that began moved the body onto a ledge.
  bool lastContactVaulted() const { return lastContactVaulted_; }

 private:
  void ContactCountdowns();
  void SpeedLines();
  void CrouchCheck();
  bool HasHeadroom() const;
  void CounterMovement(float inX, float inY, const engine::Vector2& mag);
  void RampHandling(const engine::Vector2& mag);
  bool TryVault();
  void AddForce(const engine::Vector3& f);
  void AddImpulse(const engine::Vector3& j);
  void SetVelocity(const engine::Vector3& v);
  void PlayStartSlideSound();

  bool lastContactVaulted_ = false;
};

}  // namespace game
