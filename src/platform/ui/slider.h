#pragma once
// A slider between minValue and maxValue. Pressing jumps the handle to the pointer and dragging
// moves it; every change of `value` (by pointer or SetValue) runs onValueChanged with the new value
// as its argument (unless a bound call gives its own "arg"). Draws its track, fill and handle.
// With the navigation focus, the arrow keys or d-pad along its axis move the handle by `step`.
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  UIEvent onValueChanged;
  Vector4 backgroundColor{0.25f, 0.25f, 0.25f, 0.9f};
  Vector4 fillColor{0.85f, 0.85f, 0.85f, 1.0f};
  Vector4 handleColor{1.0f, 1.0f, 1.0f, 1.0f};
  // How far one key or d-pad press moves the value (0: a twentieth of the range, at least 1 with
  // whole numbers).
  float step = 0.0f;

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // Position of the value between min and max, 0..1.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void Awake() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void Draw(UIPainter& painter, const UIRect& rect) override;
  // Along the slider's own axis a direction moves the handle that way by `step`.
  bool OnNavigate(NavInput direction) override;
  float Rounding() const override;

 private:
  float Clamped(float v) const;
  float PointerFraction(const PointerEvent& e) const;
};

}  // namespace engine
