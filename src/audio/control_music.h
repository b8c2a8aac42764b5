#pragma once
// Ties the music's low-pass filter to the player's speed: muffled while the
// player is slow, open while the player moves faster than 15 m/s during play.
#include "platform/core/component.h"

namespace game {

class ControlMusic : public engine::Component {
 public:
  // Above this speed (strictly) the filter opens.
  static constexpr float speedThreshold = 15.0f;

  void Update() override;

  // The wanted openness of the filter as a fraction of 22000 Hz.
  float desiredFreq() const { return desiredFreq_; }
  // The target this frame: 1 when fast during play, else 0.02.
  static float Target();

 private:
  float desiredFreq_ = 0.0f;
};

}  // namespace game
