#include "platform/ui/selectable.h"

#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace engine {

Vector4 Selectable::StateColor() const {
  if (!interactable) return disabledColor;
  if (pressed()) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

void Selectable::PrepareDraw() {
  UIComponent* target = targetGraphic.get();
  if (!target) target = GetComponent<Image>();
  if (!target) target = GetComponent<Text>();
  if (!target) target = this;
  target->tint = StateColor();
}

void Selectable::OnDisable() {
  pressCount_ = 0;
  hovered_ = false;
}

SB_REGISTER_COMPONENT(Selectable, engine::UIComponent) {
  SB_FIELD(interactable);
  SB_FIELD(targetGraphic);
  SB_FIELD(normalColor);
  SB_FIELD(highlightedColor);
  SB_FIELD(pressedColor);
  SB_FIELD(disabledColor);
}

}  // namespace engine
