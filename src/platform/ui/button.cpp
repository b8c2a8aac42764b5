/*
 * Runs a button's click action when a press ends inside it, provided the button is interactable,
 * active and enabled.
 */
#include "platform/ui/button.h"

#include "platform/data/registry.h"

namespace engine {

void Button::Press() {
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e, bool inside) {
  Selectable::OnPointerUp(e, inside);
  if (inside) Press();
}

SB_REGISTER_COMPONENT(Button, engine::Selectable) {
  SB_FIELD(onClick);
  SB_METHOD(Press);
}

}  // namespace engine
