#pragma once
// The menu's camera drifts: half a second after the menu starts, a sustained gentle shake.
#include "platform/core/component.h"

namespace game {

class MenuCamera : public engine::Component {
 public:
  void Start() override;
  // A sustained shake (magnitude 2.5, roughness 0.1, fade-in 0.5 s) on the scene's shaker.
  void StartShake();
};

}  // namespace game
