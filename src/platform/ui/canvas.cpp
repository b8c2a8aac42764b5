#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/data/registry.h"

namespace engine {

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  return std::exp2(logW + (logH - logW) * m);
}

UIRect Canvas::rect() const {
  if (screenSize.x <= 0 || screenSize.y <= 0) return UIRect{0, 0, referenceResolution.x, referenceResolution.y};
  const float s = scaleFactor();
  return UIRect{0, 0, screenSize.x / s, screenSize.y / s};
}

SB_REGISTER_COMPONENT(Canvas, engine::Component) {
  SB_FIELD(referenceResolution);
  SB_FIELD(sortOrder);
  SB_FIELD(matchWidthOrHeight);
}

}  // namespace engine
