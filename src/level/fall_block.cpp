/*
 * The first player contact schedules StartFall and shakes the camera; StartFall merely raises a
 * flag, and Update does the moving from then on.
 */
#include "level/fall_block.h"

#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collision.h"

namespace game {

void FallBlock::Awake() { startPos_ = transform()->position(); }

void FallBlock::OnCollisionEnter(const engine::Collision& c) {
  // done_ is set at the first touch, not at the fall, so later touches neither schedule another
  // drop nor shake again.
  if (done_ || !c.gameObject) return;
  if (c.gameObject->layer() != engine::LayerMask::NameToLayer("Player")) return;
  Invoke("StartFall", startTime);
  done_ = true;
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->ShakeOnce(1.0f, 7.0f, 1.0f, 1.0f);
}

void FallBlock::StartFall() { falling_ = true; }

void FallBlock::Update() {
  if (!falling_) return;
  // vel_ carries the motion from frame to frame. A block starting at height 10 with the default
  // offset heads for -25.
  transform()->SetPosition(
      engine::SmoothDamp(transform()->position(), startPos_ + offset, vel_, speed, engine::Time::deltaTime));
}

SB_REGISTER_COMPONENT(FallBlock, engine::Component) {
  SB_FIELD(startTime);
  SB_FIELD(speed);
  SB_FIELD(offset);
  SB_METHOD(StartFall);
}

}  // namespace game
