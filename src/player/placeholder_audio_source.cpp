/*
 * Keeps a playing flag, a play count and a clamped volume without making a sound.
 */
#include "player/placeholder_audio_source.h"

#include "platform/data/registry.h"
#include "platform/math/mathf.h"

namespace game {

void PlaceholderAudioSource::Awake() {
  // Level data fills the field directly, past SetVolume, so the loaded value is clamped here: 1.5
  // becomes 1.
  SetVolume(volume);
  if (playOnAwake) Play();
}

void PlaceholderAudioSource::Play() {
  // Stays true until Stop is called, whether or not loop is set.
  isPlaying_ = true;
  ++playCount_;
}

void PlaceholderAudioSource::SetVolume(float v) { volume = engine::Mathf::Clamp01(v); }

SB_REGISTER_COMPONENT(PlaceholderAudioSource, engine::Component) {
  t.Field("volume", &PlaceholderAudioSource::volume);
  t.Field("loop", &PlaceholderAudioSource::loop);
  t.Field("playOnAwake", &PlaceholderAudioSource::playOnAwake);
  t.Method("Play", &PlaceholderAudioSource::Play);
  t.Method("Stop", &PlaceholderAudioSource::Stop);
}

}  // namespace game
