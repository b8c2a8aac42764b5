#include "player/wind.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"
#include "player/player_movement.h"

namespace game {

void Wind::Awake() { wind = GetComponent<engine::AudioSource>(); }

float Wind::Target() {
  const PlayerMovement* body = PlayerMovement::Instance.get();
  if (!body) return 0.0f;
  float target = std::min(glm::length(body->GetVelocity()) / 60.0f, 0.85f);
  if (!body->grounded) target *= 2.0f;
  return target;
}

void Wind::Update() {
  engine::AudioSource* s = wind.get();
  if (!s) return;
  const float k = engine::Mathf::EaseShare(5.0f, engine::Time::deltaTime);
  // A source holds its volume within 0 to 1, so the doubled air target tops out at full volume.
  s->volume = std::clamp(s->volume + (Target() - s->volume) * k, 0.0f, 1.0f);
}

SB_REGISTER_COMPONENT(Wind, engine::Component) {}

}  // namespace game
