/*
 * Start takes the camera once, so playerCam() stays null when no player movement instance exists
 * by then.
 */
#include "enemies/single_player.h"

#include "platform/data/registry.h"
#include "player/player_movement.h"

namespace game {

void SinglePlayer::Start() {
  Instance = this;
  if (PlayerMovement* player = PlayerMovement::Instance.get()) playerCam_ = player->playerCam;
}

SB_REGISTER_COMPONENT(SinglePlayer, engine::Component) {}

}  // namespace game
