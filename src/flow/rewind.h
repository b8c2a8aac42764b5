#pragma once
// The history recorder of a rigid body (the player body): a ring buffer of the
// body's positions over the last `seconds`, drawn as a trail with a line
// renderer, and on the key R a glide of the body back to the oldest recorded
// position. The glide holds the body there, kinematic, until the scene is
// reloaded; R again picks the then-oldest entry. It is independent of the game
// manager's rewind.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class LineRenderer;
class Rigidbody;
}  // namespace engine

namespace game {

// One history entry: the body's world position at one physics step.
struct RewindObject {
  engine::Vector3 position{0.0f};
};

class Rewind : public engine::Component {
 public:
  // Level data: draws the trail.
  engine::Ref<engine::LineRenderer> lr;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

  int seconds() const { return seconds_; }
  int bufferSize() const { return bufferSize_; }
  int tick() const { return tick_; }
  const std::vector<RewindObject>& playerHistory() const { return playerHistory_; }
  // The entry written longest ago (the next one to be overwritten).
  const RewindObject& Oldest() const { return playerHistory_[static_cast<size_t>(tick_ % bufferSize_)]; }
  bool reversing() const { return reversing_; }
  const engine::Vector3& reversePos() const { return reversePos_; }
  float t() const { return t_; }

 private:
  int seconds_ = 2;
  int bufferSize_ = 1;
  std::vector<RewindObject> playerHistory_;
  int tick_ = 0;
  engine::Ref<engine::Rigidbody> rb_;
  bool reversing_ = false;
  engine::Vector3 reversePos_{0.0f};
  float t_ = 0.0f;
};

}  // namespace game
