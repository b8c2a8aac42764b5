#include "level/hover.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void Hover::Awake() {
  desiredPos_ = transform()->position();
  startY_ = desiredPos_.y;
}

void Hover::Update() {
  using engine::Mathf::Clamp01;
  desiredPos_.y = startY_ + engine::Mathf::PingPong(engine::Time::time, 1.0f) - 0.5f;
  transform()->SetPosition(engine::Lerp(transform()->position(), desiredPos_, Clamp01(engine::Time::deltaTime)));
  // A fixed turn per rendered frame (not per second), as the decorations were tuned.
  transform()->Rotate(engine::Vector3(0.0f, 0.25f, 0.0f));
}

SB_REGISTER_COMPONENT(Hover, engine::Component) {}

}  // namespace game
