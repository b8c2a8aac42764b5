#include "flow/start_player.h"

#include <vector>

#include "flow/player_link.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void StartPlayer::Start() {
  const std::vector<engine::Transform*> children = transform()->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->SetParent(nullptr, true);
  engine::Destroy(gameObject());
  // Bound by the sword (Sword.Pickup); until a sword is in the level this does nothing.
  if (spawnWeapon) PlayerLink::pickupSword();
}

SB_REGISTER_COMPONENT(StartPlayer, engine::Component) { SB_FIELD(spawnWeapon); }

}  // namespace game
