/*
 * Draws a rectangle, textured or plain, cut down to its filled part. Draw asks FilledRect for the
 * visible piece and the texture range that belongs to it, paints that piece and then runs the
 * outline round it, so the outline follows the filled part and not the full rectangle.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/data/registry.h"
#include "platform/ui/ui_painter.h"

namespace engine {

void Image::SetFillAmount(float v) { fillAmount = std::clamp(v, 0.0f, 1.0f); }

UIRect Image::FilledRect(const UIRect& r, Vector2& uvMin, Vector2& uvMax) const {
  uvMin = {0, 0};
  uvMax = {1, 1};
  if (type != Type::Filled) return r;
  // Clamped again because fillAmount is a public field that can be set without SetFillAmount.
  const float f = std::clamp(fillAmount, 0.0f, 1.0f);
  UIRect out = r;
  if (fillMethod == FillMethod::Horizontal) {
    out.width = r.width * f;
    if (fillOrigin == 1) {
      out.x = r.x + r.width - out.width;
      // The texture is cut, not squeezed: 200 wide at f 0.25, the piece starts 150 in, is 50 wide
      // and shows u from 0.75 to 1.
      uvMin.x = 1.0f - f;
    } else {
      uvMax.x = f;
    }
  } else {
    out.height = r.height * f;
    if (fillOrigin == 1) {  // from the top
      uvMax.y = f;
    } else {                // from the bottom
      out.y = r.y + r.height - out.height;
      uvMin.y = 1.0f - f;
    }
  }
  return out;
}

void Image::Draw(UIPainter& painter, const UIRect& r) {
  Vector2 uvMin, uvMax;
  const UIRect shown = FilledRect(r, uvMin, uvMax);
  if (shown.width <= 0 || shown.height <= 0) return;
  const Vector4 c = Shade(color);
  if (sprite)
    painter.DrawSprite(shown, *sprite, c, uvMin, uvMax);
  else
    painter.FillRect(shown, c, cornerRadius);
  if (outlineWidth > 0.0f) {
    const float h = outlineWidth * 0.5f;
    const UIRect ring{shown.x - h, shown.y - h, shown.width + outlineWidth, shown.height + outlineWidth};
    painter.StrokeRect(ring, outlineColor * Vector4(1, 1, 1, tint.w), outlineWidth, sprite ? 0.0f : cornerRadius + h);
  }
}

SB_REGISTER_COMPONENT(Image, engine::UIComponent) {
  SB_FIELD(color);
  SB_FIELD(sprite);
  SB_FIELD(type);
  SB_FIELD(fillMethod);
  SB_FIELD(fillOrigin);
  SB_FIELD(fillAmount);
  SB_FIELD(cornerRadius);
  SB_FIELD(outlineColor);
  SB_FIELD(outlineWidth);
  SB_METHOD(SetFillAmount);
}

}  // namespace engine
