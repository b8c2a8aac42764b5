/*
 * Ties linked touch buttons to scene objects: enabled components sit in a shared list, which
 * AnyShowing searches by id when TouchControls::ButtonShown asks whether a linked button is
 * visible.
 */
#include "platform/input/on_screen_control.h"

#include "platform/core/enabled_list.h"
#include "platform/data/registry.h"

namespace engine {

bool OnScreenControl::AnyShowing(const std::string& id) {
  for (OnScreenControl* c : EnabledList<OnScreenControl>::All())
    if (c->isActiveAndEnabled() && c->control == id) return true;
  return false;
}

void OnScreenControl::OnEnable() { EnabledList<OnScreenControl>::Add(this); }
void OnScreenControl::OnDisable() { EnabledList<OnScreenControl>::Remove(this); }

SB_REGISTER_COMPONENT(OnScreenControl, engine::Component) { SB_FIELD(control); }

}  // namespace engine
