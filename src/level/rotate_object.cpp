/*
 * Fixes the end orientation once in Awake, then lets Activate open the gate for FixedUpdate, which
 * turns toward it. Repeated activations replay sound and shake but keep the same goal.
 */
#include "level/rotate_object.h"

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"

namespace game {

void RotateObject::Awake() {
  sfx_ = GetComponent<engine::AudioSource>();
  startRotation_ = transform()->rotation();
  // Angles are added axis by axis, not composed as two rotations: a start of (0, 30, 0) plus (0,
  // 90, 0) aims at (0, 120, 0).
  desiredRotation_ = engine::Euler(engine::EulerAngles(startRotation_) + offsetRotation);
}

void RotateObject::Activate() {
  active_ = true;
  if (engine::AudioSource* s = sfx_.get()) s->Play();
  if (magnitude > 0.0f)
    if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get())
      shaker->ShakeOnce(magnitude, roughness, inT, outT);
}

void RotateObject::FixedUpdate() {
  if (!active_) return;
  const float k = engine::Mathf::EaseShare(speed, engine::Time::deltaTime);
  transform()->SetRotation(engine::Nlerp(transform()->rotation(), desiredRotation_, k));
}

SB_REGISTER_COMPONENT(RotateObject, Manipulate) {
  SB_FIELD(offsetRotation);
  SB_FIELD(speed);
  SB_FIELD(magnitude);
  SB_FIELD(roughness);
  SB_FIELD(inT);
  SB_FIELD(outT);
  SB_METHOD(Activate);
}

}  // namespace game
