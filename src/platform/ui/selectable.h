#pragma once
// Base of the widgets a pointer (mouse or finger) can press: Button, Slider, InputField.
// Shows its state by tinting its target graphic: `targetGraphic` if set, else the first Image or
// Text on the same object, else itself (sliders and input fields draw themselves).
#include "platform/core/object.h"
#include "platform/ui/ui_component.h"

namespace engine {

class Selectable : public UIComponent {
 public:
  bool interactable = true;
  Ref<UIComponent> targetGraphic;
  Vector4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 highlightedColor{0.92f, 0.92f, 0.92f, 1.0f};
  Vector4 pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
  Vector4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

  bool Interactive() const override { return interactable; }
  bool pressed() const { return pressCount_ > 0; }
  bool hovered() const { return hovered_; }
  void SetHovered(bool h) { hovered_ = h; }

  void PrepareDraw() override;
  void OnPointerDown(const PointerEvent&) override { ++pressCount_; }
  void OnPointerUp(const PointerEvent&, bool) override {
    if (pressCount_ > 0) --pressCount_;
  }
  void OnDisable() override;

 protected:
  Vector4 StateColor() const;

 private:
  int pressCount_ = 0;
  bool hovered_ = false;
};

}  // namespace engine
