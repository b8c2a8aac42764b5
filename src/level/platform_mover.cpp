/*
 * Derives the position from the elapsed time at each physics step, so rounding errors in the
 * position do not add up.
 */
#include "level/platform_mover.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void PlatformMover::Start() { start_ = transform()->position(); }

void PlatformMover::FixedUpdate() {
  const float length = glm::length(travel);
  if (length < 1e-5f || speed <= 0.0f) return;
  elapsed_ += engine::Time::fixedDeltaTime;
  // With a path of 10 and speed 3, 5 seconds cover 15, which folds back to 5: halfway.
  const float along = engine::Mathf::PingPong(elapsed_ * speed, length) / length;
  transform()->SetPosition(start_ + travel * along);
}

SB_REGISTER_COMPONENT(PlatformMover, engine::Component) {
  SB_FIELD(travel);
  SB_FIELD(speed);
}

}  // namespace game
