/*
 * Puts the clocks, deltas and time scale back to their starting values; maximumDeltaTime and
 * maximumStepTime keep theirs.
 */
#include "platform/core/time.h"

#include "platform/core/global_reset.h"

namespace engine {

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0.0f;
  time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0;
  fixedDeltaTime = 0.02f;
  timeScale = 1.0f;
  frameCount = 0;
  inFixedTimeStep = false;
}

SB_GLOBAL_RESET(Time) {
  Time::Reset();
}

}  // namespace engine
