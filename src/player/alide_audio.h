#pragma once
// The slide sounds: a looping slide sound whose volume follows the body's speed
// while it slides on the ground, and the one-shot played when a slide starts.
#include "platform/core/component.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

namespace game {

class PlayerMovement;

class AlideAudio : public engine::Component {
 public:
  // Level data
  engine::Ref<PlayerMovement> player;
  engine::Ref<engine::AudioSource> startSlideSfx;

  // The looping source on the same object.
  engine::Ref<engine::AudioSource> sfx;

  void Awake() override;
  void Update() override;
  void PlayStartSlide();
};

}  // namespace game
