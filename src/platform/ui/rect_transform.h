#pragma once
// Layout of a UI object inside its parent's rectangle, in the canvas's reference units
// (e.g. 1920x1080 scaled to the window). Screen-style axes: x right, y DOWN, (0, 0) is the
// top-left corner of the parent. Anchors are fractions of the parent rectangle:
//   the anchor box is [anchorMin, anchorMax] of the parent; the element's rectangle is the anchor
//   box grown by `sizeDelta` and moved so that its `pivot` (fraction of itself) sits at the anchor
//   box's pivot point plus `anchoredPosition`.
// With equal anchors sizeDelta is simply the size; with anchors (0,0)-(1,1) and sizeDelta (0,0) the
// element fills its parent. An object without a RectTransform lays out as a centred 100x100 box.
// The object's transform localScale (x, y) scales its rectangle about the pivot.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace engine {

struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};

  // The rectangle inside a parent rectangle.
  UIRect Place(const UIRect& parent) const;
  // Canvas-space rectangle of an object: parents with a RectTransform nest, the canvas is the root.
  static UIRect RectOf(const GameObject* go);
};

}  // namespace engine
