/*
 * Draws a clip and a pitch and restarts the object's audio source with them. Awake looks the
 * source up before the first draw, so Randomize has nothing to play on until Awake has run.
 */
#include "audio/random_sfx.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"

namespace game {

void RandomSfx::Awake() {
  s_ = GetComponent<engine::AudioSource>();
  if (!dontPlayOnAwake) Randomize();
}

void RandomSfx::Randomize() {
  engine::AudioSource* source = s_.get();
  // An empty list stays silent without a warning; a missing source is logged.
  if (!source || sounds.empty()) {
    if (!source) engine::Log::Warning("RandomSfx on \"" + gameObject()->name + "\" has no audio source");
    return;
  }
  // Relies on the integer Range leaving out its upper bound: three sounds give an index of 0 to 2.
  source->clip = sounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
  source->pitch = engine::Random::Range(minPitch, maxPitch);
  source->Play();
}

SB_REGISTER_COMPONENT(RandomSfx, engine::Component) {
  SB_FIELD(sounds);
  SB_FIELD(minPitch);
  SB_FIELD(maxPitch);
  SB_FIELD(dontPlayOnAwake);
  SB_METHOD(Randomize);
}

}  // namespace game
