#pragma once
// A coloured rectangle, optionally textured with a sprite. `type` Filled shows only
// `fillAmount` (0..1) of it, for health and progress bars: horizontally from the left
// (fillOrigin 0) or right (1), or vertically from the bottom (0) or top (1). An outline may run
// round it.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/ui_component.h"

namespace engine {

class Image : public UIComponent {
 public:
  enum class Type { Simple = 0, Filled = 1 };
  enum class FillMethod { Horizontal = 0, Vertical = 1 };

  Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::shared_ptr<Texture> sprite;  // the shared image asset (data path)
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  float cornerRadius = 0.0f;  // reference units, for untextured rounded panels
  // A line drawn just outside the rectangle (follows cornerRadius), so a small mark reads on any
  // background: a dark edge round a light dot. 0 wide: none.
  Vector4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
  float outlineWidth = 0.0f;  // reference units

  void SetFillAmount(float v);
  // The part of `rect` that is drawn (all of it unless Filled), and its texture coordinates.
  UIRect FilledRect(const UIRect& rect, Vector2& uvMin, Vector2& uvMax) const;
  void Draw(UIPainter& painter, const UIRect& rect) override;
  float Rounding() const override { return sprite ? 0.0f : cornerRadius; }
};

}  // namespace engine
