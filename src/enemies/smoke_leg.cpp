/*
 * A ground contact closes a gate, spawns the puff and schedules the call that opens the gate
 * again.
 */
#include "enemies/smoke_leg.h"

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace game {

void SmokeLeg::OnTriggerEnter(engine::Collider* other) {
  static const int ground = engine::LayerMask::NameToLayer("Ground");
  // Contacts made during the cooldown are dropped, not queued.
  if (!ready_ || !other || other->gameObject()->layer() != ground) return;
  ready_ = false;
  // Scheduled before the template check, so a foot without smokeFx still runs its cooldown.
  Invoke("GetReady", cooldown);
  if (!smokeFx) return;
  // At the foot, with the puff's own rotation.
  if (engine::GameObject* puff = engine::Instantiate(smokeFx)) puff->transform()->SetPosition(transform()->position());
}

void SmokeLeg::GetReady() { ready_ = true; }

SB_REGISTER_COMPONENT(SmokeLeg, engine::Component) {
  SB_FIELD(smokeFx);
  SB_FIELD(cooldown);
  SB_METHOD(GetReady);
}

}  // namespace game
