#include "platform/ui/ui_component.h"

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/canvas.h"

namespace engine {

Canvas* UIComponent::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

SB_REGISTER_COMPONENT(UIComponent, engine::Component) {}

}  // namespace engine
