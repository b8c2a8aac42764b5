#pragma once
// A simple back-and-forth mover for greybox moving platforms: the object goes
// from its starting position to start + travel and back, at a steady speed,
// once per physics step (a kinematic body on it follows the transform).
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace game {

class PlatformMover : public engine::Component {
 public:
  // Level data
  engine::Vector3 travel{0.0f, 0.0f, 10.0f};  // from the start position to the far end
  float speed = 3.0f;                         // metres per second along the path

  void Start() override;
  void FixedUpdate() override;

  engine::Vector3 start() const { return start_; }

 private:
  engine::Vector3 start_{0.0f};
  float elapsed_ = 0.0f;
};

}  // namespace game
