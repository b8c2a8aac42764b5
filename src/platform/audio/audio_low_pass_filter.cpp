/*
 * Registers the cutoff and resonance fields, which AudioSource reads when it updates.
 */
#include "platform/audio/audio_low_pass_filter.h"

#include "platform/data/registry.h"

namespace engine {

SB_REGISTER_COMPONENT(AudioLowPassFilter, Component) {
  SB_FIELD(cutoffFrequency);
  SB_FIELD(lowpassResonanceQ);
}

}  // namespace engine
