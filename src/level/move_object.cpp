/*
 * Splits the action into a trigger and a mover. Awake saves the start position and the sound
 * before Start can fire the action, Activate sets the flag that FixedUpdate waits for, and
 * FixedUpdate does the sliding.
 */
#include "level/move_object.h"

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"

namespace game {

void MoveObject::Awake() {
  startPos_ = transform()->position();
  sfx_ = GetComponentInChildren<engine::AudioSource>();
}

void MoveObject::Start() {
  if (autoPlay) Activate();
}

void MoveObject::Activate() {
  active_ = true;
  if (engine::AudioSource* s = sfx_.get()) s->Play();
  if (magnitude > 0.0f)
    if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get())
      shaker->ShakeOnce(magnitude, roughness, inT, outT);
}

void MoveObject::FixedUpdate() {
  if (!active_) return;
  // Exponential easing: a fixed share of the remaining way each frame, never snapped to the end.
  const float k = engine::Mathf::EaseShare(speed, engine::Time::deltaTime);
  // The end point is built from the saved start, so a second Activate() replays sound and shake
  // without moving the goal further.
  transform()->SetPosition(engine::Lerp(transform()->position(), startPos_ + offset, k));
}

SB_REGISTER_COMPONENT(MoveObject, Manipulate) {
  SB_FIELD(offset);
  SB_FIELD(speed);
  SB_FIELD(magnitude);
  SB_FIELD(roughness);
  SB_FIELD(inT);
  SB_FIELD(outT);
  SB_FIELD(autoPlay);
  SB_METHOD(Activate);
}

}  // namespace game
