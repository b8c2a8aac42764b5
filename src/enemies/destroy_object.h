#pragma once
// Removes its object a fixed time after its first frame (effects, debris, corpses, spent arrows).
#include "platform/core/component.h"

namespace game {

class DestroyObject : public engine::Component {
 public:
  float time = 2.0f;  // lifetime in seconds (level data)

  void Start() override;
  void DestroySelf();
};

}  // namespace game
