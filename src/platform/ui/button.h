#pragma once
// A button: a press released over it (mouse or the same finger) runs `onClick`.
// It draws nothing itself; put an Image and/or a Text on the same object.
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

class Button : public Selectable {
 public:
  UIEvent onClick;

  // Runs onClick as a completed press would (keyboard, gamepad or code).
  void Press();
  void OnPointerUp(const PointerEvent& e, bool inside) override;
  void OnSubmit() override { Press(); }
};

}  // namespace engine
