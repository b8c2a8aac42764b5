#pragma once
// What the level's flow needs of the player, whose folder sits above flow: the
// player's components publish themselves here when they are created, and flow
// reads them without including the player's headers.
#include "platform/core/hook.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {
class Rigidbody;
}

namespace game {

struct PlayerLink {
  // The player body's transform (PlayerMovement's object); empty outside a level.
  static inline engine::Ref<engine::Transform> body;
  // Its rigid body.
  static inline engine::Ref<engine::Rigidbody> rb;
  // Hands the player the sword (Sword.Pickup); bound by the sword rig.
  static inline engine::Hook<void()> pickupSword;
  // Hurts the player (PlayerStatus.Damage); bound by the player's health.
  static inline engine::Hook<void(int)> damage;
  // The look-sensitivity multiplier (PlayerInput.UpdateSensitivity); bound by the player's input.
  static inline engine::Hook<void(float)> setSensitivity;
  // The field of view of the camera rig's main camera (MoveCamera.UpdateFov); bound by the rig.
  static inline engine::Hook<void(float)> setFov;
};

}  // namespace game
