#include "level/hover.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void Hover::Awake() {
  desiredPos_ = transform()->position();
  startY_ = desiredPos_.y;
}

void Hover::FixedUpdate() {
  desiredPos_.y = startY_ + engine::Mathf::PingPong(engine::Time::time, 1.0f) - 0.5f;
  const float dt = engine::Time::deltaTime;
  transform()->SetPosition(engine::Lerp(transform()->position(), desiredPos_, engine::Mathf::EaseShare(1.0f, dt)));
  // A quarter degree per 1/60 s frame, as the decorations were tuned: 15 degrees a second.
  transform()->Rotate(engine::Vector3(0.0f, 15.0f * dt, 0.0f));
}

SB_REGISTER_COMPONENT(Hover, engine::Component) {}

}  // namespace game
