#include "platform/ui/selectable.h"

#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace engine {

bool Selectable::focused() const { return UISystem::selected() == this; }

void Selectable::Select() {
  if (isActiveAndEnabled()) UISystem::SetSelected(this);
}

Vector4 Selectable::StateColor() const {
  if (!interactable) return disabledColor;
  if (pressed()) return pressedColor;
  if (hovered_ || focused()) return highlightedColor;
  return normalColor;
}

UIComponent* Selectable::StateGraphic() {
  UIComponent* target = targetGraphic.get();
  if (!target) target = GetComponent<Image>();
  if (!target) target = GetComponent<Text>();
  if (!target) target = this;
  return target;
}

void Selectable::PrepareDraw() {
  UIComponent* target = StateGraphic();
  target->tint = StateColor();
  if (!interactable)
    target->emphasis = 0.0f;
  else if (pressed())
    target->emphasis = pressedEmphasis;
  else if (hovered_ || focused())
    target->emphasis = highlightEmphasis;
  else
    target->emphasis = 0.0f;
}

void Selectable::OnDisable() {
  pressCount_ = 0;
  hovered_ = false;
  if (UISystem::selected() == this) UISystem::SetSelected(nullptr);
}

SB_REGISTER_COMPONENT(Selectable, engine::UIComponent) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("highlightedColor", &Selectable::highlightedColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
  t.Field("highlightEmphasis", &Selectable::highlightEmphasis);
  t.Field("pressedEmphasis", &Selectable::pressedEmphasis);
  t.Field("focusColor", &Selectable::focusColor);
  t.Method("Select", &Selectable::Select);
}

}  // namespace engine
