#pragma once
// The wind heard while moving: its volume follows the body's speed (full at
// 51 m/s on the ground, capped at 0.85) and doubles in the air.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioSource;
}

namespace game {

class Wind : public engine::Component {
 public:
  // The audio source on the same object.
  engine::Ref<engine::AudioSource> wind;

  void Awake() override;
  void Update() override;

  // The volume the wind eases toward this frame.
  static float Target();
};

}  // namespace game
