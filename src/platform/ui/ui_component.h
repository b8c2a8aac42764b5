#pragma once
// Base of every UI widget component: drawn in its object's RectTransform rectangle, below the
// nearest Canvas, in hierarchy order (parents first, later siblings on top).
#include "platform/core/component.h"
#include "platform/math/mathf.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class Canvas;
class UIPainter;

struct PointerEvent {
  long pointerId = 0;          // UISystem::kMousePointer for the mouse, the finger id for touches
  Vector2 position{0.0f};      // canvas reference units
  Vector2 screenPosition{0.0f};  // window pixels
  UIRect rect;                 // the widget's rectangle, canvas reference units
};

// Keyboard and gamepad navigation of the widgets on screen (UISystem::Navigate).
enum class NavInput { Up, Down, Left, Right, Submit };

class UIComponent : public Component {
 public:
  // Colour multiplier for this frame, set by a Selectable that uses this widget as its graphic.
  Vector4 tint{1.0f, 1.0f, 1.0f, 1.0f};
  // How far this frame's colours move away from their own brightness (0..1): a dark graphic
  // lightens, a light one darkens, and both grow more opaque. Set with the tint for hover, focus
  // and press, so the state shows on any colour.
  float emphasis = 0.0f;

  // A colour of this widget as drawn this frame: `base` x tint, then the emphasis.
  Vector4 Shade(const Vector4& base) const;
  // Corner rounding of the drawn shape, reference units (the focus ring follows it).
  virtual float Rounding() const { return 0.0f; }

  // The widget's rectangle in its canvas's reference units.
  UIRect rect() const { return RectTransform::RectOf(gameObject()); }
  // The nearest Canvas at or above this object (null when there is none: the widget is not drawn).
  Canvas* canvas() const;

  virtual void PrepareDraw() {}
  virtual void Draw(UIPainter& painter, const UIRect& rect) {}
  // Widgets that take pointer presses (buttons, sliders, input fields).
  virtual bool Interactive() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&, bool inside) {}
};

}  // namespace engine
