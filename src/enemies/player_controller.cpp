/*
 * Runs an enemy's decisions in one fixed-step pass: check that it lives and stands, handle a fall
 * out of the world, then steer and turn the body through RigidEnemy, and swing or shoot when the
 * target is in range. Swings and shots share one readiness flag, which both clear and a delayed
 * call sets again. A swing can pass through a wind-up, counted down by repeated calls to Attack,
 * and can leave behind a hold that pulls on the weapon in later steps.
 */
#include "enemies/player_controller.h"

#include <algorithm>
#include <cmath>

#include "audio/random_sfx.h"
#include "enemies/player.h"
#include "enemies/rigid_enemy.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game {

using engine::Vector3;

void PlayerController::Awake() {
  player_ = GetComponent<Player>();
  ikController_ = GetComponent<RigidEnemy>();
  // The flag is true by default, so it is cleared here; otherwise the enemy could attack in its
  // first step.
  readyToAttack_ = false;
  Invoke("GetReadyToAttack", engine::Random::Range(1.0f, 2.0f));
}

void PlayerController::Start() { target = PlayerLink::body; }

void PlayerController::FixedUpdate() {
  Player* self = player_.get();
  RigidEnemy* body = ikController_.get();
  // Leaving here also skips AttackLogic, so a fallen enemy's weapon is not pulled, though the
  // hold's timer runs on.
  if (!self || !body || self->hp <= 0 || body->state != EnemyState::active) {
    SetWindUp(-1.0f);  // a fall calls off the swing it was winding up
    return;
  }
  engine::Transform* from = body->root.get();
  if (!from) return;
  // The root body's place is its bone's: the step has just written it back.
  const Vector3 root = from->position();
  if (rootRb && root.y < kOutOfWorldY) {
    self->Damage(kOutOfWorldDamage, Vector3(0.0f));
    if (self->hp <= 0) return;  // the body is a corpse now
  }
  engine::Transform* t = target.get();
  if (!t) return;
  const Vector3 to = t->position() - root;
  const float dist = engine::Magnitude(to);
  // On top of the target there is no direction to normalise; a zero vector avoids dividing by
  // zero.
  const Vector3 dir = dist > 0.00001f ? to / dist : Vector3(0.0f);
  MoveLogic(dir, dist);
  body->RotateBody(dir);
  // The attack range is separate from keepDistance: with 5.5 and 4.3, an enemy at 5 m closes in
  // while attacking, and at 4 m it backs off while attacking.
  if (dist < distance) {
    if (archer) Launch();
    else Attack(dir);
  } else {
    SetWindUp(-1.0f);  // out of reach: no swing comes
  }
  AttackLogic();
}

void PlayerController::MoveLogic(Vector3 moveDir, float distanceFromTarget) {
  if (RigidEnemy* body = ikController_.get())
    body->MoveBody(moveDir * (distanceFromTarget < keepDistance ? -1.0f : 1.0f));
}

void PlayerController::Attack(Vector3 dir) {
  if (!readyToAttack_) return;
  // Called every step in reach, this part returns until the time is used up: 0.5 s at a 0.02 s
  // step takes about 25 calls. Readiness is cleared only after that, so a swing called off in
  // between costs no rest.
  if (windUp > 0.0f) {
    if (windUpLeft_ < 0.0f) {
      // The warning: the attack sounds now and the arms rise until the swing lands.
      SetWindUp(windUp);
      if (RandomSfx* s = sfx.get()) s->Randomize();
    }
    windUpLeft_ -= engine::Time::fixedDeltaTime;
    LiftArms();
    if (windUpLeft_ > 0.0f) return;
    SetWindUp(-1.0f);
  }
  readyToAttack_ = false;
  ++swingCount_;
  Invoke("GetReadyToAttack", engine::Random::Range(0.7f, 3.0f));
  if (engine::Rigidbody* w = weapon.get()) w->AddForce(dir * swingForce, engine::ForceMode::Force);
  if (windUp <= 0.0f)
    if (RandomSfx* s = sfx.get()) s->Randomize();
  if (attackHoldForce > 0.0f) {
    attacking_ = true;
    Invoke("StopAttacking", attackHoldLength);
  }
}

void PlayerController::SetWindUp(float left) {
  windUpLeft_ = left;
  // FixedUpdate calls this on every idle step, so the mark is switched only when its state really
  // changes.
  if (engine::GameObject* mark = windUpMark.get())
    if (mark->activeSelf() != (left >= 0.0f)) mark->SetActive(left >= 0.0f);
}

void PlayerController::AttackLogic() {
  if (!attacking_) return;
  engine::Rigidbody* w = weapon.get();
  engine::Transform* t = target.get();
  if (!w || !t) return;
  // The pull grows with the distance: 2 m away at a hold force of 100 gives 200 N. The torso takes
  // the opposite force, so the pair adds no net push to the enemy.
  const Vector3 delta = t->position() - w->position();
  w->AddForce(delta * attackHoldForce, engine::ForceMode::Force);
  if (engine::Rigidbody* torso = torsoRb.get()) torso->AddForce(-delta * attackHoldForce, engine::ForceMode::Force);
}

// Solves rise = x * tan(angle) + g * x^2 / (2 * v^2) for the horizontal speed v. For 10 m on the
// level at 45 degrees and g = -9.81, below is -20 and squared is 49.05, so v is about 7 m/s. A
// reachable target makes both g and below negative, hence a positive quotient.
float PlayerController::BallisticSpeed(float horizontal, float rise, float angleDeg, float g) {
  const float tanTheta = std::tan(angleDeg * engine::kDeg2Rad);
  const float below = 2.0f * (rise - horizontal * tanTheta);
  const float squared = horizontal * horizontal * g / below;
  // Zero or negative under the root: the target is above every arc of this angle. A NaN or an
  // infinity (a target straight above or below the bow) gives no throw either.
  if (!(squared > 0.0f) || !std::isfinite(squared)) return 0.0f;
  return std::sqrt(squared);
}

void PlayerController::Launch() {
  if (!readyToAttack_) return;
  // The rest is spent before the checks below, so a shot that finds no arc still costs it.
  readyToAttack_ = false;
  Invoke("GetReadyToAttack", engine::Random::Range(1.2f, 3.5f));
  engine::Transform* spawn = bow.get();
  engine::Transform* t = target.get();
  if (!arrow || !spawn || !t) return;
  engine::GameObject* shot = engine::Instantiate(arrow, spawn->position(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  if (!shot) return;
  lastArrow_ = shot;
  const Vector3 p = shot->transform()->position();
  const Vector3 goal = t->position();
  // Aiming at the arrow's own height turns it by yaw alone, which keeps its local z horizontal and
  // its local y vertical for the velocity below.
  const Vector3 level(goal.x, p.y, goal.z);
  if (engine::Magnitude(level - p) > 0.00001f) shot->transform()->LookAt(level);
  const float d = engine::Magnitude(Vector3(goal.x - p.x, 0.0f, goal.z - p.z));
  // Between 5 degrees and the horizontal distance in metres read as degrees, at most 60.
  LaunchAngle = engine::Random::Range(5.0f, std::min(d, 60.0f));
  const float v = BallisticSpeed(d, goal.y - p.y, LaunchAngle, engine::Physics::gravity().y);
  if (v <= 0.0f) return;  // no arc reaches: the arrow drops from the bow
  // BallisticSpeed gives the horizontal part only; the upward part is that times the tangent, so 7
  // m/s at 45 degrees also climbs at 7 m/s.
  const Vector3 local(0.0f, v * std::tan(LaunchAngle * engine::kDeg2Rad), v);
  if (engine::Rigidbody* rb = shot->GetComponentInChildren<engine::Rigidbody>())
    rb->SetVelocity(shot->transform()->TransformDirection(local));
}

// Adds to the current speed instead of replacing it: repeated calls add up, and a negative value
// slows the enemy.
void PlayerController::SetSpeed(int s) {
  if (RigidEnemy* body = ikController_.get()) body->moveSpeed += static_cast<float>(s);
}

void PlayerController::LiftArms() {
  for (const auto& arm : armsRb) {
    engine::Rigidbody* a = arm.get();
    if (!a) continue;
    a->AddForce(Vector3(0.0f, 35.0f, 0.0f), engine::ForceMode::Force);
    // The root is pushed down once per lifted arm, so two arms raised with 70 N in all are
    // balanced by 70 N on the root.
    if (engine::Rigidbody* r = rootRb.get()) r->AddForce(Vector3(0.0f, -35.0f, 0.0f), engine::ForceMode::Force);
  }
}

SB_REGISTER_COMPONENT(PlayerController, engine::Component) {
  SB_FIELD(target);
  SB_FIELD(weapon);
  SB_FIELD(armsRb);
  SB_FIELD(rootRb);
  SB_FIELD(torsoRb);
  SB_FIELD(distance);
  SB_FIELD(archer);
  SB_FIELD(bow);
  SB_FIELD(arrow);
  SB_FIELD(sfx);
  SB_FIELD(attackHoldForce);
  SB_FIELD(attackHoldLength);
  SB_FIELD(LaunchAngle);
  SB_FIELD(keepDistance);
  SB_FIELD(swingForce);
  SB_FIELD(windUp);
  SB_FIELD(windUpMark);
  SB_METHOD(SetSpeed);
  SB_METHOD(LiftArms);
  SB_METHOD(Launch);
  SB_METHOD(AttackLogic);
  // Awake, Attack and Launch pass this name to Invoke as a string, so a rename must change those
  // calls too.
  SB_METHOD(GetReadyToAttack);
  SB_METHOD(StopAttacking);
}

}  // namespace game
