/*
 * Sums the live camera shakes into one offset per frame and lays it over a rest pose on this
 * object's own transform. LateUpdate first checks whether the rest pose moved, then advances the
 * shakes, drops the ended ones and writes. The check compares the transform with the last written
 * pose, so it must precede the write.
 */
#include "platform/fx/camera_shaker.h"

#include <algorithm>

#include "platform/core/global_reset.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {

SB_REGISTER_COMPONENT(CameraShaker, engine::Component) {
  SB_FIELD(defaultPosInfluence);
  SB_FIELD(defaultRotInfluence);
  SB_FIELD(useUnscaledTime);
}

void CameraShaker::Awake() {
  Instance = Ref<CameraShaker>(this);
  CaptureRestIfMoved();
}

std::shared_ptr<CameraShakeInstance> CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime,
                                                             float fadeOutTime) {
  auto s = std::make_shared<CameraShakeInstance>(magnitude, roughness, fadeInTime, fadeOutTime, nextSeed_++);
  s->positionInfluence = defaultPosInfluence;
  s->rotationInfluence = defaultRotInfluence;
  Shake(s);
  return s;
}

std::shared_ptr<CameraShakeInstance> CameraShaker::StartShake(float magnitude, float roughness, float fadeInTime) {
  auto s = CameraShakeInstance::Sustained(magnitude, roughness, fadeInTime, nextSeed_++);
  s->positionInfluence = defaultPosInfluence;
  s->rotationInfluence = defaultRotInfluence;
  Shake(s);
  return s;
}

void CameraShaker::Shake(const std::shared_ptr<CameraShakeInstance>& shake) {
  // A second entry for the same shake would advance it twice a frame and count it twice in the
  // sum.
  if (shake && std::find(shakes_.begin(), shakes_.end(), shake) == shakes_.end()) shakes_.push_back(shake);
}

void CameraShaker::CaptureRestIfMoved() {
  Transform* t = transform();
  const Vector3 p = t->localPosition();
  const Quaternion q = t->localRotation();
  // Whatever differs from our own last write was put there by someone else: it is the new rest pose.
  if (!hasRest_ || !offsetApplied_ || p != writtenPos_ || q != writtenRot_) {
    // With rest (0, 2, 0), no rotation and offset (0.1, 0, 0), the last write was (0.1, 2, 0).
    // Reading that back unchanged skips this block; otherwise the offset would pile up frame after
    // frame.
    restPos_ = p;
    restRot_ = q;
    hasRest_ = true;
  }
}

void CameraShaker::WritePose() {
  Transform* t = transform();
  writtenPos_ = restPos_ + restRot_ * posOffset_;
  writtenRot_ = restRot_ * Euler(rotOffset_);
  t->SetLocalPosition(writtenPos_);
  t->SetLocalRotation(writtenRot_);
  // Read back what the transform stores, so the next comparison is exact.
  writtenPos_ = t->localPosition();
  writtenRot_ = t->localRotation();
}

void CameraShaker::LateUpdate() {
  CaptureRestIfMoved();
  const float dt = useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;

  Vector3 pos(0.0f), rot(0.0f);
  for (auto& s : shakes_) {
    if (!s->isActive()) continue;
    Vector3 r;
    Vector3 p = s->UpdateShake(dt, r);
    pos += p * s->positionInfluence;
    rot += r * s->rotationInfluence;
  }
  shakes_.erase(std::remove_if(shakes_.begin(), shakes_.end(), [](auto& s) { return !s->isActive(); }),
                shakes_.end());
  // Scaled after the shakes have advanced, so at 0 they still fade and expire.
  posOffset_ = pos * globalScale;
  rotOffset_ = rot * globalScale;

  const bool still = posOffset_ == Vector3(0.0f) && rotOffset_ == Vector3(0.0f);
  if (still && !offsetApplied_) return;  // nothing to add and nothing to take back: leave the pose alone
  // The first still frame after a shake also gets here, and its zero offset restores the rest
  // pose.
  WritePose();
  offsetApplied_ = !still;
}

void CameraShaker::OnDisable() {
  // Hand the rest pose back when switched off.
  if (offsetApplied_) {
    // Keeps a pose written since the last LateUpdate, which WritePose would otherwise replace with
    // the old rest.
    CaptureRestIfMoved();
    posOffset_ = rotOffset_ = Vector3(0.0f);
    WritePose();
    offsetApplied_ = false;
  }
}

void CameraShaker::OnDestroy() {
  // Another shaker's Awake may have taken Instance since; leave that one set.
  if (Instance.get() == this) Instance.reset();
}

SB_GLOBAL_RESET(CameraShake) {
  CameraShaker::globalScale = 1.0f;
}

}  // namespace engine
