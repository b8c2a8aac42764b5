#pragma once
// A one-shot level action that slides its object by a fixed world offset:
// doors, gates, lifts. Idle until Activate() (or autoPlay at level start),
// then it eases toward start + offset every frame for the rest of the level.
#include "weapons/manipulate.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class AudioSource;
}

namespace game {

class MoveObject : public Manipulate {
 public:
  // Level data
  engine::Vector3 offset{0.0f};  // end position relative to the start, world axes
  float speed = 1.0f;            // easing rate
  float magnitude = 0.0f, roughness = 0.0f, inT = 0.0f, outT = 0.0f;  // camera shake on activation
  bool autoPlay = false;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;  // moves in the step: solid level geometry
  void Activate() override;

  bool active() const { return active_; }
  const engine::Vector3& startPos() const { return startPos_; }

 private:
  engine::Vector3 startPos_{0.0f};
  bool active_ = false;
  engine::Ref<engine::AudioSource> sfx_;
};

}  // namespace game
