#pragma once
// A simple back-and-forth mover for greybox moving platforms: the object goes
// from its starting position to start + travel and back, at a steady speed,
// once per physics step (a kinematic body on it follows the transform). With a
// pause it waits at each end before turning back: it leaves its start at
// once, waits at the far end, comes back and waits at the start, and so on.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace game {

class PlatformMover : public engine::Component {
 public:
  // Level data
  engine::Vector3 travel{0.0f, 0.0f, 10.0f};  // from the start position to the far end
  float speed = 3.0f;                         // metres per second along the path
  float pause = 0.0f;                         // seconds held at each end

  void Start() override;
  void FixedUpdate() override;

  engine::Vector3 start() const { return start_; }
  // Where along the path (0 at the start, 1 at the far end) the mover is `t` seconds after it set off.
  float AlongAt(double t) const;

 private:
  engine::Vector3 start_{0.0f};
  double elapsed_ = 0.0;
};

}  // namespace game
