#pragma once
// Base of the widgets a pointer (mouse or finger), the keyboard or a gamepad can press: Button,
// Slider, InputField. Shows its state on its target graphic (`targetGraphic` if set, else the first
// Image or Text on the same object, else itself; sliders and input fields draw themselves): the
// state's colour multiplies it and, while hovered, focused or pressed, its colours move away from
// their own brightness (`highlightEmphasis`, `pressedEmphasis`), so the change shows on dark and
// light graphics alike. The navigation focus (UISystem::selected) also draws a ring around it.
#include "platform/core/object.h"
#include "platform/ui/ui_component.h"

namespace engine {

class Selectable : public UIComponent {
 public:
  bool interactable = true;
  Ref<UIComponent> targetGraphic;
  Vector4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 highlightedColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
  Vector4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
  float highlightEmphasis = 0.3f;  // hovered or focused
  float pressedEmphasis = 0.5f;
  Vector4 focusColor{1.0f, 0.8f, 0.2f, 1.0f};  // the focus ring
  // Explicit neighbours for keyboard and pad moves (a row of tabs): when set and up on the same
  // screen, a move that way goes there instead of to the nearest widget by position.
  Ref<Selectable> navUp, navDown, navLeft, navRight;

  bool Interactive() const override { return interactable; }
  bool pressed() const { return pressCount_ > 0; }
  bool hovered() const { return hovered_; }
  void SetHovered(bool h) { hovered_ = h; }
  // Holds the navigation focus (keyboard, gamepad).
  bool focused() const;
  // Gives this widget the navigation focus.
  void Select();
  // The graphic that shows this widget's state.
  UIComponent* StateGraphic();

  void PrepareDraw() override;
  void OnPointerDown(const PointerEvent&) override { ++pressCount_; }
  void OnPointerUp(const PointerEvent&, bool) override {
    if (pressCount_ > 0) --pressCount_;
  }
  void OnDisable() override;

  // Navigation while focused: Submit (Return, Space, a pad's A) presses; a direction may be taken
  // by the widget itself (a slider's value) — true then, else the focus moves on.
  virtual void OnSubmit() {}
  virtual bool OnNavigate(NavInput direction) { return false; }

 protected:
  Vector4 StateColor() const;

 private:
  int pressCount_ = 0;
  bool hovered_ = false;
};

}  // namespace engine
