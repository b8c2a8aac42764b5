#pragma once
// Decorative motion: the object bobs one metre up and down around its
// starting height and turns a little about its own up axis every frame.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace game {

class Hover : public engine::Component {
 public:
  void Awake() override;
  void FixedUpdate() override;  // in the step: the pickups' volumes hover with it

  const engine::Vector3& desiredPos() const { return desiredPos_; }

 private:
  engine::Vector3 desiredPos_{0.0f};
  float startY_ = 0.0f;
};

}  // namespace game
