/*
 * Computes the platform's place from total elapsed time instead of adding to its last position, so
 * position errors do not build up. FixedUpdate advances the clock, and AlongAt turns it into a
 * share of travel.
 */
#include "level/platform_mover.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void PlatformMover::Start() { start_ = transform()->position(); }

float PlatformMover::AlongAt(double t) const {
  const float length = glm::length(travel);
  if (length < 1e-5f || speed <= 0.0f) return 0.0f;
  const double leg = length / speed;
  const double hold = pause > 0.0f ? pause : 0.0;
  // One cycle: out, hold at the far end, back, hold at the start.
  const double phase = std::fmod(t, 2.0 * (leg + hold));
  // With a path of 10 m, speed 2 and pause 1, a leg takes 5 s and a cycle 12 s; t = 8 gives 1 - (8
  // - 5 - 1) / 5 = 0.6.
  if (phase < leg) return static_cast<float>(phase / leg);
  if (phase < leg + hold) return 1.0f;
  if (phase < 2.0 * leg + hold) return static_cast<float>(1.0 - (phase - leg - hold) / leg);
  return 0.0f;
}

void PlatformMover::FixedUpdate() {
  const float length = glm::length(travel);
  if (length < 1e-5f || speed <= 0.0f) return;
  elapsed_ += engine::Time::fixedDeltaTime;
  transform()->SetPosition(start_ + travel * AlongAt(elapsed_));
}

SB_REGISTER_COMPONENT(PlatformMover, engine::Component) {
  SB_FIELD(travel);
  SB_FIELD(speed);
  SB_FIELD(pause);
}

}  // namespace game
