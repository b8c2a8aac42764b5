/*
 * Decides what a weapon's contact does to the player. OnCollisionEnter filters by layer and speed,
 * starts the rest, and then either ends as a block or goes on to blood and damage. ready_ gates
 * all of it: a strong enough strike clears it and GetReady, called through a timed Invoke, sets it
 * again.
 */
#include "enemies/damage_player.h"

#include <sstream>

#include "flow/pp_controller.h"
#include "player/player_movement.h"
#include "player/player_status.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collision.h"
#include "weapons/sword.h"

namespace game {

using engine::Vector3;

void DamagePlayer::OnCollisionEnter(const engine::Collision& collision) {
  if (!ready_ || !collision.gameObject) return;
  if (collision.gameObject->layer() != engine::LayerMask::NameToLayer("Player")) return;
  // The speed is relative, so a player running into a slow weapon can be hurt as well.
  const float s = engine::Magnitude(collision.relativeVelocity);
  std::ostringstream line;
  line << "rel vel: " << s;
  engine::Log::Info(line.str());
  // Leaves before ready_ is cleared, so a light touch does not use up the rest: 9.9 is ignored, 10
  // counts.
  if (s < kMinSpeed) return;
  // Without the rest, one swing that makes several contacts would hurt several times.
  ready_ = false;
  Invoke("GetReady", kRestTime);
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->ShakeOnce(12.0f, 3.0f, 0.3f, 0.3f);

  const engine::Quaternion none(1.0f, 0.0f, 0.0f, 0.0f);
  if (Sword* sword = Sword::Instance.get(); sword && sword->IsBlocking()) {
    PlayerMovement* player = PlayerMovement::Instance.get();
    engine::Transform* attacker = enemyTorso.get();
    // With either one missing no angle can be measured, and the strike lands despite the block.
    if (player && attacker) {
      const Vector3 facing = player->orientation ? player->orientation->forward() : player->transform()->forward();
      // An attacker dead ahead gives 180 degrees. One 40 degrees off the facing gives 140 and is
      // blocked; one 60 degrees off gives 120 and hurts. The torso is measured, so it does not
      // matter where the weapon touches.
      const float a = engine::Angle(player->transform()->position() - attacker->position(), facing);
      if (a > kBlockAngle) {
        if (swordHit) {
          engine::Transform* tip = swordTip.get();
          engine::Instantiate(swordHit, tip ? tip->position() : transform()->position(), none);
        }
        if (PPController* fx = PPController::Instance.get()) fx->StartRewind();
        return;
      }
    }
  }
  const Vector3 at = collision.contactCount() > 0 ? collision.GetContact(0).point : transform()->position();
  if (blood) engine::Instantiate(blood, at, none);
  if (PlayerStatus* status = PlayerStatus::Instance.get()) status->Damage(damage);
}

SB_REGISTER_COMPONENT(DamagePlayer, engine::Component) {
  SB_FIELD(damage);
  SB_FIELD(blood);
  SB_FIELD(swordHit);
  SB_FIELD(swordTip);
  SB_FIELD(enemyTorso);
  SB_METHOD(GetReady);
}

}  // namespace game
