#pragma once
// A low-pass filter on the sound of the AudioSource on the same object (the
// music output). It runs on the decoded samples before they reach the device,
// so the cutoff is in real hertz; changes are heard within the stream's short
// queue (a few tens of milliseconds).
#include "platform/core/component.h"

namespace engine {

class AudioLowPassFilter : public Component {
 public:
  float cutoffFrequency = 5000.0f;  // hertz
  float lowpassResonanceQ = 1.0f;
};

}  // namespace engine
