#include "weapons/gun.h"

#include <cmath>
#include <sstream>

#include "flow/game_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "player/player_movement.h"

namespace game {

using engine::Mathf::Clamp01;
using engine::Vector3;

namespace {

bool Finite(const engine::Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

void Gun::Start() {
  Instance = this;
  // The resting place is read once here, so the gun must already sit at its level position;
  // PositionStep builds on this value.
  startPos_ = transform()->localPosition();
  if (PlayerMovement* body = PlayerMovement::Instance.get()) rb_ = body->rb;
}

void Gun::Update() {
  PlayerMovement* body = PlayerMovement::Instance.get();
  if (!body) return;
  // Frozen while the player is dead, the game paused or the level over (no manager: a bare scene runs).
  if (GameManager* gm = GameManager::Instance.get())
    if (gm->playerDead || gm->paused || !gm->playing) return;

  const float dt = engine::Time::deltaTime;
  const float u = engine::Time::unscaledDeltaTime;  // sway and the final easing keep real-time speed
  MovementBob();
  ReloadStep(dt);
  RecoilDecay(dt);
  VelocityLean(dt);
  Sway(u);
  RotationStep(dt);
  PositionStep(u);
}

void Gun::MovementBob() {
  engine::Rigidbody* rb = rb_.get();
  if (!rb) return;
  PlayerMovement* body = PlayerMovement::Instance.get();
  // A slow, airborne or crouching body gets no bob, and the easing in PositionStep fades out what
  // was left.
  if (engine::Magnitude(rb->velocity()) < 4.0f || !body->grounded || body->crouching) {
    desiredBob_ = Vector3(0.0f);
    return;
  }
  const double t = engine::Time::time * static_cast<double>(bobSpeed_);
  using engine::Mathf::PingPong;
  // PingPong runs between 0 and the amplitude, so subtracting half centres the swing on the
  // resting place.
  desiredBob_ = Vector3(PingPong(t, xBob_) - xBob_ / 2.0f, PingPong(t, yBob_) - yBob_ / 2.0f,
                        PingPong(t, zBob_) - zBob_ / 2.0f);
}

void Gun::ReloadStep(float dt) {
  reloadProgress_ += dt;
  // Before any reload the duration is 0: the ratio counts as complete (and never as 0 / 0).
  const float ratio = reloadTime_ > 0.0f ? Clamp01(reloadProgress_ / reloadTime_) : 1.0f;
  // The spin ends on whole turns, which look the same as no rotation, so the finished value can
  // stay in place until Reload sets it to zero.
  reloadRotation_ = desiredReloadRotation_ * ratio;
  reloadPosOffset_ = engine::Mathf::SmoothDamp(reloadPosOffset_, 0.0f, rPVel_, reloadTime_ * 0.2f, dt);
}

void Gun::RecoilDecay(float dt) {
  recoilOffset_ = engine::SmoothDamp(recoilOffset_, Vector3(0.0f), recoilOffsetVel_, 0.05f, dt);
  recoilRotation_ = engine::SmoothDamp(recoilRotation_, Vector3(0.0f), recoilRotVel_, 0.07f, dt);
}

void Gun::VelocityLean(float dt) {
  PlayerMovement* body = PlayerMovement::Instance.get();
  const engine::Vector2 mag = body->FindVelRelativeToLook();
  Vector3 target = Vector3(mag.x, body->GetVelocity().y, mag.y) * -0.01f;
  if (glm::dot(target, target) > 0.36f) target = engine::Normalized(target) * 0.6f;
  speedBob_ = engine::LerpUnclamped(speedBob_, target, engine::Mathf::EaseShare(10.0f, dt));
}

void Gun::Sway(float u) {
  if (!(u > 0.0f)) return;
  const float k = engine::Mathf::EaseShare(10.0f, u);
  // The look axes are this frame's motion; the sway follows the motion of a 1/60 s frame at that
  // pace, so a turn sways the gun as far at every frame rate.
  const float perFrame60 = 1.0f / (60.0f * u);
  const float gain = gunDrag_ * currentGunDragMultiplier * perFrame60;
  desX_ += (-engine::Input::GetAxisRaw("Mouse X") * gain - desX_) * k;
  desY_ += (-engine::Input::GetAxisRaw("Mouse Y") * gain - desY_) * k;
}

void Gun::RotationStep(float dt) {
  if (dt <= 0.0f) return;
  float r = 0.03f * std::sqrt(desX_ * desX_ + desY_ * desY_);
  if (desX_ < 0.0f) r = -r;
  const engine::Quaternion target = engine::Euler(desY_ * 80.0f + reloadRotation_ + recoilRotation_.x,
                                                  -desX_ * 40.0f + recoilRotation_.y, r * 50.0f + recoilRotation_.z);
  const engine::Quaternion next = engine::Nlerp(transform()->localRotation(), target, engine::Mathf::EaseShare(20.0f, dt));
  // A bad value (from bad level data) leaves the rotation as it was for this frame.
  if (Finite(next)) transform()->SetLocalRotation(next);
}

void Gun::PositionStep(float u) {
  const Vector3 target = startPos_ + Vector3(desX_, desY_, 0.0f) + desiredBob_ + recoilOffset_ +
                         Vector3(0.0f, -reloadPosOffset_, 0.0f) + speedBob_;
  transform()->SetLocalPosition(engine::Lerp(transform()->localPosition(), target, engine::Mathf::EaseShare(15.0f, u)));
}

void Gun::SpawnGun() {
  // The drop is only a starting point: PositionStep lifts the gun back to rest, so it appears to
  // rise into view.
  transform()->SetLocalPosition(transform()->localPosition() + Vector3(0.0f, -1.0f, 0.0f) * 2.0f);
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(true);
}

void Gun::Shoot() {
  const Vector3 right(1, 0, 0), up(0, 1, 0), forward(0, 0, 1);
  // One shot adds (0.35, -0.3, -1) to the offset. Shots fired before RecoilDecay has settled pile
  // onto what remains.
  recoilOffset_ -= forward + up * 0.3f - right * 0.35f;
  recoilRotation_.x -= 135.0f;
  // Yaw always kicks the same way, by 15 to 45 degrees, while roll may go either way by up to 75.
  recoilRotation_.y += engine::Random::Range(10.0f, 30.0f) * -1.5f;
  recoilRotation_.z += engine::Random::Range(-50.0f, 50.0f) * -1.5f;
}

void Gun::Reload(float time, int spinAmount) {
  reloadTime_ = time;
  reloadProgress_ = 0.0f;
  reloadRotation_ = 0.0f;
  // Without a given count the gun turns about three times per second: a time of 1 gives 3 spins,
  // or -1080 degrees.
  if (spinAmount <= 0) spinAmount = engine::Mathf::RoundToInt(time * 3.0f);
  // In float: a spin count from data can be any int, and int * 360 would overflow.
  desiredReloadRotation_ = static_cast<float>(spinAmount) * -360.0f;
  // PositionStep subtracts this from the height, so the gun dips at once and SmoothDamp raises it
  // again during the reload.
  reloadPosOffset_ = 0.45f;
  std::ostringstream line;
  line << "rel time on gun: " << time;
  engine::Log::Info(line.str());
}

void Gun::ChangeWeapon() {
  transform()->SetLocalPosition(Vector3(0.0f, -1.0f, 0.0f));
  Reload(1.0f, 0);
}

SB_REGISTER_COMPONENT(Gun, engine::Component) {
  SB_FIELD(currentGunDragMultiplier);
  SB_METHOD(SpawnGun);
  SB_METHOD(Shoot);
  SB_METHOD(ChangeWeapon);
  SB_METHOD(Reload);  // Reload(time, spinAmount): "args": [1.5, 2] from UI bindings and animation events
}

}  // namespace game
