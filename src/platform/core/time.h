#pragma once
// Frame and game time. Scaled values follow timeScale; inside FixedUpdate
// deltaTime equals fixedDeltaTime and time is the step's own time (see World::RunFixedSteps). The clocks are kept in double precision, so they go
// on advancing by a frame's delta however long the game runs (a float clock stops
// advancing at 60 fps after about six days); deltas stay single precision.
namespace engine {

struct Time {
  static inline float deltaTime = 0.0f;           // scaled, capped at maximumDeltaTime
  static inline float unscaledDeltaTime = 0.0f;
  static inline double time = 0.0;                // scaled seconds since start
  static inline double unscaledTime = 0.0;
  static inline double realtimeSinceStartup = 0.0;
  static inline float fixedDeltaTime = 0.02f;
  static inline double fixedTime = 0.0;
  static inline float timeScale = 1.0f;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline float maximumStepTime = 0.33f;    // at most this much scaled time of fixed steps per frame
  static inline int frameCount = 0;
  static inline bool inFixedTimeStep = false;
  // Counts every fixed step run since the program started (Reset leaves it), so a cache kept for
  // "this step" can never mistake a later step for it.
  static inline unsigned long long fixedStepSerial = 0;

  // Timed events (delayed calls, delayed destroys) are due once the clock is within this much of
  // their due time. Delays and deltas arrive in single precision, so k frames of a float delta
  // can sum to a hair under a delay of exactly k frames (20 x 0.02f < 0.4f); the slack, far
  // below any frame's length, lets such an event fire on frame k and not one frame late.
  static constexpr double kDueSlack = 1e-5;
  static bool IsDue(double dueTime) { return dueTime <= time + kDueSlack; }

  static void Reset();
};

}  // namespace engine
