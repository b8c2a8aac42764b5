#pragma once
// A platform that drops away a fixed time after the player first touches it:
// the touch shakes the camera, and `startTime` seconds later the block eases
// toward its start position + `offset` (a smooth-damp spring) for the rest of
// the level.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace game {

class FallBlock : public engine::Component {
 public:
  // Level data
  float startTime = 2.0f;                         // delay between the first touch and the drop
  float speed = 2.0f;                             // smoothing time of the drop (larger is slower)
  engine::Vector3 offset{0.0f, -35.0f, 0.0f};     // where the block ends, from its start (world axes)

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& c) override;
  void StartFall();

  const engine::Vector3& startPos() const { return startPos_; }
  bool done() const { return done_; }
  bool falling() const { return falling_; }

 private:
  engine::Vector3 startPos_{0.0f};
  engine::Vector3 vel_{0.0f};
  bool done_ = false;
  bool falling_ = false;
};

}  // namespace game
