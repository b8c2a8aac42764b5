/*
 * Answers whether a linked touch button should show by searching the components for its id at
 * every call, keeping no list.
 */
#include "platform/input/on_screen_control.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace engine {

bool OnScreenControl::AnyShowing(const std::string& id) {
  for (OnScreenControl* c : FindObjectsOfType<OnScreenControl>())
    if (c->isActiveAndEnabled() && c->control == id) return true;
  return false;
}

SB_REGISTER_COMPONENT(OnScreenControl, engine::Component) { SB_FIELD(control); }

}  // namespace engine
