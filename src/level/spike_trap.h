#pragma once
// Spikes that shoot up when anything enters the trap's trigger volume and
// retract 2 seconds later. The spikes rest 1 m below the trap's own position
// and jump to it when fired; entries while fired are ignored. Hurting the
// player is the job of a damage volume on the spikes, not of the trap.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace game {

class SpikeTrap : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::Transform> spikes;  // the spikes that move
  engine::Ref<engine::AudioSource> sfx;   // played when they shoot out

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void ResetSpikes();

  bool ready() const { return ready_; }
  const engine::Vector3& outPos() const { return outPos_; }
  const engine::Vector3& restPos() const { return restPos_; }

 private:
  engine::Vector3 outPos_{0.0f};
  engine::Vector3 restPos_{0.0f};
  bool ready_ = true;
};

}  // namespace game
