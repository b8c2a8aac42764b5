/*
 * Takes the rigid body in Start because PlayerMovement sets Instance and its own rb in Awake.
 * Without a body, rb stays unset.
 */
#include "player/player_audio.h"

#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "platform/physics/rigidbody.h"
#include "player/player_movement.h"

namespace game {

void PlayerAudio::Start() {
  if (PlayerMovement* body = PlayerMovement::Instance.get()) rb = body->GetRb();
}

SB_REGISTER_COMPONENT(PlayerAudio, engine::Component) {
  SB_FIELD(wind);
  SB_FIELD(foley);
}

}  // namespace game
