/*
 * Eases a looping source's volume towards a level set by the body's speed, and plays a start sound
 * on request.
 */
#include "player/alide_audio.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "player/player_movement.h"

namespace game {

void AlideAudio::Awake() { sfx = GetComponent<engine::AudioSource>(); }

void AlideAudio::Update() {
  engine::AudioSource* loop = sfx.get();
  if (!loop) return;
  float target = 0.0f;
  PlayerMovement* p = player.get();
  PlayerMovement* body = PlayerMovement::Instance.get();
  // Speed 20 gives 0.25; the 0.6 cap is reached at 48.
  if (p && body && p->grounded && p->crouching)
    target = std::min(glm::length(body->GetVelocity()) * 0.0125f, 0.6f);
  const float k = engine::Mathf::EaseShare(15.0f, engine::Time::deltaTime);
  // With k at 0.2, a volume of 0.1 heading for 0.6 becomes 0.2.
  loop->volume = loop->volume + (target - loop->volume) * k;
}

void AlideAudio::PlayStartSlide() {
  if (engine::AudioSource* s = startSlideSfx.get()) s->Play();
}

SB_REGISTER_COMPONENT(AlideAudio, engine::Component) {
  SB_FIELD(player);
  SB_FIELD(startSlideSfx);
  SB_METHOD(PlayStartSlide);
}

}  // namespace game
