/*
 * Eases a stored fraction toward 1 or 0.02 each frame and hands it to the music controller, which
 * eases its filter toward the matching cutoff in turn, so a change of speed is smoothed twice.
 */
#include "audio/control_music.h"

#include "audio/music_controller.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"

namespace game {

float ControlMusic::Target() {
  // Without a player body the speed counts as 0, which gives the muffled target.
  const engine::Rigidbody* rb = PlayerLink::rb.get();
  const float speed = rb ? glm::length(rb->velocity()) : 0.0f;
  // A scene without a game manager (tools, bare test scenes) counts as in play.
  const GameManager* gm = GameManager::Instance.get();
  const bool inPlay = !gm || (gm->playing && !gm->playerDead);
  return speed > speedThreshold && inPlay ? 1.0f : 0.02f;
}

void ControlMusic::Update() {
  MusicController* controller = MusicController::Instance.get();
  // The easing stops here too, so desiredFreq_ keeps its last value until a controller exists.
  if (!controller) return;
  desiredFreq_ += (Target() - desiredFreq_) * engine::Mathf::EaseShare(5.0f, engine::Time::deltaTime);
  controller->SetFreq(desiredFreq_);
}

SB_REGISTER_COMPONENT(ControlMusic, engine::Component) {}

}  // namespace game
