#include "flow/rewind.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/render/line_renderer.h"
#include "platform/physics/rigidbody.h"

namespace game {

void Rewind::Awake() {
  // One slot per physics step of the kept history (2 s at 50 steps a second: 100 slots).
  bufferSize_ = std::max(1, static_cast<int>(static_cast<float>(seconds_) * (1.0f / engine::Time::fixedDeltaTime)));
  if (engine::LineRenderer* line = lr.get()) line->SetPositionCount(bufferSize_);
  rb_ = GetComponent<engine::Rigidbody>();
  const engine::Vector3 start = rb_ ? rb_->position() : transform()->position();
  playerHistory_.assign(static_cast<size_t>(bufferSize_), RewindObject{start});
  tick_ = bufferSize_;
}

void Rewind::FixedUpdate() {
  engine::Rigidbody* rb = rb_.get();
  if (!rb) return;
  playerHistory_[static_cast<size_t>(tick_ % bufferSize_)] = RewindObject{rb->position()};
  tick_ += 1;
  if (engine::LineRenderer* line = lr.get()) {
    if (line->positionCount() != bufferSize_) line->SetPositionCount(bufferSize_);
    // Oldest first: point 0 is where the body was `seconds` ago, the last point where it is now.
    for (int i = 0; i < bufferSize_; ++i)
      line->SetPosition(i, playerHistory_[static_cast<size_t>((i + tick_ - bufferSize_) % bufferSize_)].position);
  }
}

void Rewind::Update() {
  engine::Rigidbody* rb = rb_.get();
  if (!rb) return;
  if (engine::Input::GetKeyDown("R")) {
    reversePos_ = Oldest().position;
    reversing_ = true;
    rb->isKinematic = true;
    t_ = 0.0f;
  }
  if (reversing_) {
    t_ += engine::Time::deltaTime;
    // The share t of the remaining way per 1/60 s frame, held at every frame rate.
    rb->SetPosition(engine::Lerp(rb->position(), reversePos_, engine::Mathf::FrameShare(t_, engine::Time::deltaTime)));
  }
}

SB_REGISTER_COMPONENT(Rewind, engine::Component) { SB_FIELD(lr); }

}  // namespace game
