#include "flow/spawn_managers.h"

#include "flow/managers.h"
#include "flow/music_link.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void SpawnManagers::Awake() {
  if (!Managers::Instance && managers) engine::Instantiate(managers);
  // Bound by the music controller when there is one: a low cut-off, muffled music.
  MusicLink::setFreq(0.02f);
  engine::Destroy(gameObject());
}

SB_REGISTER_COMPONENT(SpawnManagers, engine::Component) { SB_FIELD(managers); }

}  // namespace game
