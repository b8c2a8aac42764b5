/*
 * Turns the interactable, pressed, hovered and focused states into the tint and emphasis of one
 * graphic. Pointer calls only update the press count and hover flag; PrepareDraw reads them and
 * writes the result to the component StateGraphic picks, so it has to run before that graphic is
 * drawn.
 */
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
  // The order sets the priority: disabled, then pressed, then hovered or focused. PrepareDraw
  // tests in the same order, so colour and emphasis agree.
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
  // A press still held when the widget is disabled would otherwise leave it looking pressed once
  // enabled again.
  pressCount_ = 0;
  hovered_ = false;
  if (UISystem::selected() == this) UISystem::SetSelected(nullptr);
}

SB_REGISTER_COMPONENT(Selectable, engine::UIComponent) {
  SB_FIELD(interactable);
  SB_FIELD(targetGraphic);
  SB_FIELD(normalColor);
  SB_FIELD(highlightedColor);
  SB_FIELD(pressedColor);
  SB_FIELD(disabledColor);
  SB_FIELD(highlightEmphasis);
  SB_FIELD(pressedEmphasis);
  SB_FIELD(focusColor);
  SB_FIELD(navUp);
  SB_FIELD(navDown);
  SB_FIELD(navLeft);
  SB_FIELD(navRight);
  SB_METHOD(Select);
}

}  // namespace engine
