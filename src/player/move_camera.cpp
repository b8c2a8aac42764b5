#include "player/move_camera.h"

#include "flow/game_state.h"
#include "flow/player_link.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "player/player_input.h"
#include "player/player_movement.h"

namespace game {

using engine::Mathf::Clamp;
using engine::Vector3;

namespace {
Vector3 ClampVector(const Vector3& v, float lo, float hi) {
  return Vector3(Clamp(v.x, lo, hi), Clamp(v.y, lo, hi), Clamp(v.z, lo, hi));
}
}  // namespace

void MoveCamera::Awake() {
  // The settings reach the field of view through this hook (the settings sit below the player).
  PlayerLink::setFov.Bind(this, [this](float f) { UpdateFov(f); });
}

void MoveCamera::Start() {
  Instance = this;
  // The settings holder pushes listener volume, look sensitivity and field of view.
  if (GameState* settings = GameState::Instance.get()) settings->ApplySettings();
}

void MoveCamera::BobOnce(const Vector3& bobDirection) {
  desiredBob = ClampVector(bobDirection * 0.15f, -3.0f, 3.0f) * bobMultiplier;
}

void MoveCamera::UpdateFov(float f) {
  if (engine::Camera* c = mainCam.get()) c->fieldOfView = f;
}

void MoveCamera::LateUpdate() {
  const float dt = engine::Time::deltaTime;
  engine::Transform* tr = transform();

  // 1. Dip: the target fades while the dip follows it.
  desiredBob = desiredBob + (Vector3(0.0f) - desiredBob) * engine::Mathf::EaseShare(bobSpeed * 0.5f, dt);
  bobOffset = bobOffset + (desiredBob - bobOffset) * engine::Mathf::EaseShare(bobSpeed, dt);

  // 2. Follow.
  if (player) tr->SetPosition(player->position() + bobOffset + desyncOffset + vaultOffset + offset);

  // 3. Cinematic: follow only.
  if (cinematic) return;

  // 4. Turn to the look angles.
  const Vector3 rot = playerInput ? playerInput->cameraRot : Vector3(0.0f);
  tr->SetRotation(engine::Euler(Clamp(rot.x, -90.0f, 90.0f), rot.y, rot.z));

  // 5, 6. Offsets ease out; they show in the next frame's position.
  desyncOffset = desyncOffset + (Vector3(0.0f) - desyncOffset) * engine::Mathf::EaseShare(15.0f, dt);
  vaultOffset = engine::Slerp(vaultOffset, Vector3(0.0f), engine::Mathf::EaseShare(7.0f, dt));

  // 7. Roll while crouching.
  PlayerMovement* body = PlayerMovement::Instance.get();
  desiredTilt = (body && body->crouching) ? 6.0f : 0.0f;
  tilt = tilt + (desiredTilt - tilt) * engine::Mathf::EaseShare(8.0f, dt);

  // 8. Roll replaces the roll of step 4.
  const Vector3 e = tr->eulerAngles();
  tr->SetRotation(engine::Euler(e.x, e.y, tilt));
}

SB_REGISTER_COMPONENT(MoveCamera, engine::Component) {
  SB_FIELD(player);
  SB_FIELD(offset);
  SB_FIELD(desyncOffset);
  SB_FIELD(playerInput);
  SB_FIELD(cinematic);
  SB_FIELD(mainCam);
  SB_METHOD(UpdateFov);
}

}  // namespace game
