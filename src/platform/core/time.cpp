/*
 * Puts the clocks, deltas, scale and frame count back to their starting values; both maximums keep
 * theirs.
 */
#include "platform/core/time.h"

namespace engine {

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0.0f;
  time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0;
  fixedDeltaTime = 0.02f;
  timeScale = 1.0f;
  frameCount = 0;
  inFixedTimeStep = false;
}

}  // namespace engine
