#include "platform/audio/audio_low_pass_filter.h"

#include "platform/data/registry.h"

namespace engine {

SB_REGISTER_COMPONENT(AudioLowPassFilter, Component) {
  t.Field("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency);
  t.Field("lowpassResonanceQ", &AudioLowPassFilter::lowpassResonanceQ);
}

}  // namespace engine
