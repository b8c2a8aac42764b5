/*
 * Keeps one services object alive across scenes: a later copy destroys its whole object and
 * returns before touching Instance, so the first stays the one in use.
 */
#include "flow/managers.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void Managers::Awake() {
  if (Managers* live = Instance.get(); live && live != this) {
    engine::Log::Info("managers: " + live->gameObject()->name);
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

SB_REGISTER_COMPONENT(Managers, engine::Component) {}

}  // namespace game
