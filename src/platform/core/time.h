#pragma once
// Frame and game time. Scaled values follow timeScale; inside FixedUpdate
// deltaTime equals fixedDeltaTime.
namespace engine {

struct Time {
  static inline float deltaTime = 0.0f;           // scaled, capped at maximumDeltaTime
  static inline float unscaledDeltaTime = 0.0f;
  static inline float time = 0.0f;                // scaled seconds since start
  static inline float unscaledTime = 0.0f;
  static inline float realtimeSinceStartup = 0.0f;
  static inline float fixedDeltaTime = 0.02f;
  static inline float fixedTime = 0.0f;
  static inline float timeScale = 1.0f;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline float maximumStepTime = 0.33f;    // at most this much scaled time of fixed steps per frame
  static inline int frameCount = 0;
  static inline bool inFixedTimeStep = false;

  static void Reset();
};

}  // namespace engine
