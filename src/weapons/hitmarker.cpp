/*
 * Eases the graphic's scale each frame toward a target that StartHitmarker raises to full size and
 * a delayed call drops back to zero.
 */
#include "weapons/hitmarker.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"

namespace game {

void Hitmarker::Awake() {
  Instance = this;
  // Has to be read before the next line zeroes the scale, or full size would be zero too.
  maxSize_ = transform()->localScale();
  transform()->SetLocalScale(engine::Vector3(0.0f));
}

void Hitmarker::Update() {
  const float k = engine::Mathf::EaseShare(speed_, engine::Time::deltaTime);
  transform()->SetLocalScale(engine::Lerp(transform()->localScale(), desiredScale_, k));
}

void Hitmarker::StartHitmarker() {
  speed_ = 40.0f;
  // Due 0.01 s after DelayRemove, so the shrink starts at speed 40 and goes on at 25.
  Invoke("UpSpeed", 0.1f);
  desiredScale_ = maxSize_;
  // Earlier hits' delayed calls keep running: a quick second hit shrinks on the first one's schedule.
  Invoke("DelayRemove", 0.09f);
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->ShakeOnce(4.0f, 5.0f, 0.2f, 0.2f);
}

void Hitmarker::UpSpeed() { speed_ = 25.0f; }

void Hitmarker::DelayRemove() { desiredScale_ = engine::Vector3(0.0f); }

SB_REGISTER_COMPONENT(Hitmarker, engine::Component) {
  SB_METHOD(StartHitmarker);
  SB_METHOD(UpSpeed);
  SB_METHOD(DelayRemove);
}

}  // namespace game
