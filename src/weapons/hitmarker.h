#pragma once
// The hit marker: a graphic that pops up to full size for a moment when a
// melee or thrown-sword hit lands or the player's bullet takes an enemy, then
// shrinks away, with a camera shake.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace game {

class Hitmarker : public engine::Component {
 public:
  static inline engine::Ref<Hitmarker> Instance;

  void Awake() override;
  void Update() override;

  void StartHitmarker();
  void UpSpeed();
  void DelayRemove();

  const engine::Vector3& maxSize() const { return maxSize_; }
  const engine::Vector3& desiredScale() const { return desiredScale_; }
  float speed() const { return speed_; }

 private:
  engine::Vector3 maxSize_{1.0f};
  engine::Vector3 desiredScale_{0.0f};
  float speed_ = 2.0f;
};

}  // namespace game
