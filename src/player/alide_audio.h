#pragma once
// The slide sounds: a looping slide sound whose volume follows the body's speed
// while it slides on the ground, and the one-shot played when a slide starts.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "player/placeholder_audio_source.h"

namespace game {

class PlayerMovement;

// Until the audio engine lands, both sources are silent placeholders.
using SlideAudioSource = PlaceholderAudioSource;

class AlideAudio : public engine::Component {
 public:
  // Level data
  engine::Ref<PlayerMovement> player;
  engine::Ref<SlideAudioSource> startSlideSfx;

  // The looping source on the same object.
  engine::Ref<SlideAudioSource> sfx;

  void Awake() override;
  void Update() override;
  void PlayStartSlide();
};

}  // namespace game
