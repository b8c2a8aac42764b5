#pragma once
// The first-person camera rig: a scene-root object that, after all per-frame
// updates, is placed at the body plus its offsets (eye height, landing dip,
// vault catch-up) and turned to the look angles of PlayerInput, with a roll
// while crouching.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"

namespace game {

class PlayerInput;

class MoveCamera : public engine::Component {
 public:
  static inline engine::Ref<MoveCamera> Instance;

  // Level data
  engine::Ref<engine::Transform> player;   // the point followed (the body)
  engine::Vector3 offset{0.0f};            // eye height above the body
  engine::Vector3 desyncOffset{0.0f};      // transient offset that fades out
  engine::Ref<PlayerInput> playerInput;    // source of cameraRot
  bool cinematic = false;                  // follow only: no turning, offsets and roll hold
  engine::Ref<engine::Camera> mainCam;     // the camera whose field of view the settings set

  // Written by the vault; eases back to zero.
  engine::Vector3 vaultOffset{0.0f};

  // Landing dip and crouch roll
  engine::Vector3 desiredBob{0.0f};
  engine::Vector3 bobOffset{0.0f};
  float desiredTilt = 0.0f;
  float tilt = 0.0f;
  static constexpr float bobSpeed = 15.0f;
  static constexpr float bobMultiplier = 1.0f;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // Starts a landing dip toward bobDirection x 0.15, each component clamped to [-3, 3].
  void BobOnce(const engine::Vector3& bobDirection);
  void UpdateFov(float f);
};

}  // namespace game
