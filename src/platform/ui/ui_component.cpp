/*
 * Works out a widget's colour for the frame and finds the Canvas it belongs to.
 */
#include "platform/ui/ui_component.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/canvas.h"

namespace engine {

Vector4 UIComponent::Shade(const Vector4& base) const {
  Vector4 c = base * tint;
  const float e = std::clamp(emphasis, 0.0f, 1.0f);
  if (e <= 0.0f) return c;
  const float luma = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
  // Dark colours head for white and light ones for black: opaque white with emphasis 0.25 has luma
  // 1.0, so its channels drop to 0.75.
  const float toward = luma < 0.55f ? 1.0f : 0.0f;
  c.x += (toward - c.x) * e;
  c.y += (toward - c.y) * e;
  c.z += (toward - c.z) * e;
  c.w += (1.0f - c.w) * e;
  return c;
}

Canvas* UIComponent::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

SB_REGISTER_COMPONENT(UIComponent, engine::Component) {}

}  // namespace engine
