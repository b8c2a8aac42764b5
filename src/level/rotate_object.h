#pragma once
// A one-shot level action that turns its object by a fixed Euler offset:
// bridges, gates. Idle until Activate(), then it eases toward the end
// orientation every frame for the rest of the level.
#include "weapons/manipulate.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class AudioSource;
}

namespace game {

class RotateObject : public Manipulate {
 public:
  // Level data
  engine::Vector3 offsetRotation{0.0f};  // degrees added to the starting Euler angles
  float speed = 1.0f;
  float magnitude = 0.0f, roughness = 0.0f, inT = 0.0f, outT = 0.0f;

  void Awake() override;
  void FixedUpdate() override;  // turns in the step: solid level geometry
  void Activate() override;

  bool active() const { return active_; }
  const engine::Quaternion& desiredRotation() const { return desiredRotation_; }

 private:
  engine::Quaternion startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quaternion desiredRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool active_ = false;
  engine::Ref<engine::AudioSource> sfx_;
};

}  // namespace game
