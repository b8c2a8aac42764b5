#pragma once
// The one place the player's controls are read. Once per frame it fires the
// gun, reloads the level on request and turns the view; once per physics step
// it samples the movement intent (axes, jump, crouch, as the input layer
// answers for that step), hands it to the body and drives the body's movement
// step. It owns the look angles; the camera rig only applies them.
#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace game {

class PlayerMovement;

class PlayerInput : public engine::Component {
 public:
  static inline engine::Ref<PlayerInput> Instance;
  // True while the developer console's input field is open; the console sets it.
  static inline std::function<bool()> consoleOpen;

  // Level data
  bool active = true;

  // Look state
  float xRotation = 0.0f;  // pitch, degrees, kept within [-90, 90]
  float desiredX = 0.0f;   // yaw for this frame, degrees
  engine::Vector3 cameraRot{0.0f};  // (pitch, yaw, roll) for the camera rig

  // Intent, as last sampled
  float x = 0.0f;
  float y = 0.0f;
  bool jumping = false;
  bool crouching = false;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  void UpdateSensitivity(float s);
  void StopCinematic(float newX);
  void SetMouseOffset(float o) { xRotation = o; }
  float GetMouseOffset() const { return xRotation; }
  engine::Vector2 GetAxisInput() const { return {x, y}; }
  // This frame's yaw change in degrees.
  float GetMouseX() const;

  float sensitivity() const { return sensitivity_; }
  float sensMultiplier() const { return sensMultiplier_; }

 private:
  bool GateOpen() const;
  void InputStep();
  void SampleIntent();
  void LookStep();
  // The rig's current yaw (0 to 360), without its crouch roll.
  float RigYaw() const;

  float sensitivity_ = 50.0f;
  float sensMultiplier_ = 1.0f;
  bool releaseAfterStep_ = false;  // a tap's release, to free the next jump after this step
  engine::Ref<engine::Transform> playerCam_;
  engine::Ref<engine::Transform> orientation_;
  engine::Ref<PlayerMovement> playerMovement_;
};

}  // namespace game
