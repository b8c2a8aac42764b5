/*
 * Balances a physical enemy body with forces in FixedUpdate and takes it through standing,
 * falling, getting up and dying. Start finds the bodies, works out the weight force_ that scales
 * the pushes, and enters the active state. Each fixed step then measures feet, height and lean,
 * and changes state through UpdateState, which sets the drag and the gains that StabilizingBody
 * and RotateBody read. A fall runs Concuss, which makes the legs a ragdoll and schedules GetUp;
 * GetUp makes them kinematic again and begins the recovery. Death leaves the body as a corpse and
 * removes this component.
 */
#include "enemies/rigid_enemy.h"

#include <cmath>
#include <exception>

#include "enemies/destroy_object.h"
#include "enemies/ik_enemy.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game {

using engine::Vector3;

const char* ToString(EnemyState s) {
  switch (s) {
    case EnemyState::active: return "active";
    case EnemyState::tumbling: return "tumbling";
    case EnemyState::falling: return "falling";
    case EnemyState::recovering: return "recovering";
    case EnemyState::dead: return "dead";
  }
  return "?";
}

namespace {

const Vector3 kDown(0.0f, -1.0f, 0.0f);

// Takes a null body because head, torso and root bodies are looked up and may not exist.
void Push(engine::Rigidbody* body, const Vector3& f) {
  if (body) body->AddForce(f, engine::ForceMode::Force);
}

// Limits for a leg joint added when the legs go limp, around the pose the leg has then.
// `fromTip` 0 is the bone just above the foot (the knee), the top of the chain is the hip.
void ShapeLegJoint(engine::CharacterJoint& j, engine::Transform& bone, const engine::Transform& below, int fromTip,
                   int chainLength) {
  j.anchor = Vector3(0.0f);
  j.axis = Vector3(1.0f, 0.0f, 0.0f);  // the bone's sideways axis: the leg bends about it
  j.swingAxis = Vector3(0.0f, 1.0f, 0.0f);
  const bool hip = fromTip == chainLength - 1;
  if (hip) {
    j.lowTwistLimit.limit = -75.0f;  // leg swings forward
    j.highTwistLimit.limit = 30.0f;  // and back
    j.swing1Limit.limit = 20.0f;
    j.swing2Limit.limit = 30.0f;     // out to the side
    return;
  }
  // A knee folds one way only: from straight to deeply bent, counted from its bend now.
  float bend = 0.0f;
  // With no bone above, or a bone too short to give a direction, bend stays 0 and the limits
  // become -3 to 130.
  if (engine::Transform* above = bone.parent()) {
    const Vector3 upper = bone.position() - above->position();
    const Vector3 lower = below.position() - bone.position();
    if (engine::Magnitude(upper) > 1e-4f && engine::Magnitude(lower) > 1e-4f)
      bend = engine::Angle(upper, lower);
  }
  // The joint counts its angles from the pose at creation, so the present bend is subtracted. A
  // knee bent 40 degrees gets -43 to 90: from 3 past straight to 130 bent.
  j.lowTwistLimit.limit = -bend - 3.0f;
  j.highTwistLimit.limit = 130.0f - bend;
  j.swing1Limit.limit = 5.0f;
  j.swing2Limit.limit = 5.0f;
}

}  // namespace

// Without an IkEnemy this is 0, which also makes the spring factor in FixedUpdate 0.
float RigidEnemy::H() const { return ik ? ik->heightAboveGround : 0.0f; }
int RigidEnemy::GroundMask() const { return ik ? ik->whatIsGround.value : 0; }

float RigidEnemy::Lean() const {
  engine::Transform* r = root.get();
  return r ? engine::Angle(Vector3(0.0f, 1.0f, 0.0f), r->up()) : 0.0f;
}

void RigidEnemy::Start() {
  engine::Transform* r = root.get();
  rb_ = r ? r->GetComponent<engine::Rigidbody>() : nullptr;
  engine::Rigidbody* h = head ? head->GetComponent<engine::Rigidbody>() : nullptr;
  engine::Rigidbody* t = torso ? torso->GetComponent<engine::Rigidbody>() : nullptr;
  // A head or torso without its own body falls back to the root body. If both do, the two pushes
  // of StabilizingBody cancel out on it.
  headRb_ = h ? h : rb_.get();
  torsoRb_ = t ? t : rb_.get();
  ik = GetComponent<IkEnemy>();
  CaluclateForce();
  // The default state is recovering, so this is a real change and applies the active drag and
  // gains; UpdateState ignores a state that is already set.
  UpdateState(EnemyState::active);
  groundChecks_.clear();
  if (ik) {
    nLegs_ = static_cast<int>(ik->legs.size());
    for (auto& leg : ik->legs) groundChecks_.emplace_back(leg ? leg->transform() : nullptr);
  }
  DisableSelfCollision(true);
}

// Sums only bodies that are not kinematic at the time of the call. ConfigureLegs does not call it
// again, so the weight stays the same when the legs go limp. With gravity -9.81 and 50 kg the
// result is 490.5.
void RigidEnemy::CaluclateForce() {
  float mass = 0.0f;
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>())
    if (!body->isKinematic) mass += body->mass;
  force_ = mass * -engine::Physics::gravity().y;
}

void RigidEnemy::FixedUpdate() {
  if (state == EnemyState::dead) return;
  engine::Transform* r = root.get();
  engine::Rigidbody* body = rb_.get();
  if (!r || !body) return;
  const float h0 = H();
  const float W = force_;
  const int mask = GroundMask();
  const Vector3 rootPos = r->position();

  // 1. Feet.
  minOneGrounded = false;
  for (auto& check : groundChecks_)
    if (check && engine::Physics::CheckSphere(check->position(), groundCheckRadius, mask)) {
      minOneGrounded = true;
      break;
    }

  // 2. Height: no ground within reach means the body is over a drop.
  engine::RaycastHit hit;
  // Stays 0 when the ray finds nothing, and the falling case below reads 0 as "no ground".
  float c = 0.0f;
  if (engine::Physics::Raycast(rootPos, kDown, hit, 3.0f * h0, mask))
    c = hit.distance;
  else
    UpdateState(EnemyState::falling);

  // 3. Lean.
  const float a = Lean();

  // 4. By state.
  switch (state) {
    case EnemyState::recovering: {
      // The lift totals 2 W * recoveryForce, split 1.1 to 0.9 in favour of the head so that the
      // body rises head first.
      if (c < h0 || engine::Physics::CheckSphere(rootPos, 0.5f, mask)) {
        Push(headRb_.get(), Vector3(0.0f, 1.1f * W * recoveryForce, 0.0f));
        Push(body, Vector3(0.0f, 0.9f * W * recoveryForce, 0.0f));
      }
      const float torsoSpeed = torsoRb_ ? engine::Magnitude(torsoRb_->velocity()) : 0.0f;
      // Two ways to count as up: nearly vertical with a slow torso, or leaning less than 30
      // degrees at about standing height. For h0 = 2 that height is between 1.7 and 3.7.
      const bool up = (a < getupAng && torsoSpeed < getupMagT) || (a < 30.0f && c > 0.85f * h0 && c < 1.85f * h0);
      if (up) {
        UpdateState(EnemyState::active);
        // The state is active at once, but `recovering` holds for 2 more seconds. Cancelling first
        // keeps an earlier pending call from ending that time too soon.
        CancelInvoke("RecoveryCooldown");
        Invoke("RecoveryCooldown", 2.0f);
      }
      return;
    }
    case EnemyState::falling:
      // The test for 0 is needed because a missed ray would otherwise pass as a height below 1.5 *
      // h0.
      if (c != 0.0f && a < 50.0f && c < 1.5f * h0) {
        // Came down upright close to the ground: the legs take over at once.
        UpdateState(EnemyState::active);
        // The pending GetUp must go, or it would later put the standing body back into recovering.
        CancelInvoke("GetUp");
        ConfigureLegs(false);
        recovering = false;
      } else if (!IsInvoking("GetUp")) {
        // Keeps one GetUp pending, so a body that is down has a way back up.
        Invoke("GetUp", recoverTime);
      }
      return;
    case EnemyState::active:
      // Almost still and at most a tenth above rest height (2 to 2.2 for h0 = 2), the body only
      // gets its head held up. The return skips the lean classes, the leg push and the couple for
      // this step.
      if (engine::Magnitude(body->velocity()) < 1.0f && h0 < c && c < 1.1f * h0) {
        Push(headRb_.get(), Vector3(0.0f, 0.86f * W, 0.0f));
        return;
      }
      break;
    case EnemyState::tumbling:
    case EnemyState::dead:
      break;
  }

  // 5. Spring factor: positive while the root is low, negative while it is high.
  const float spring = h0 > 0.0f ? engine::Mathf::Clamp(1.0f - RootHeight() / h0, -1.0f, 1.0f) : 0.0f;

  // 6. Lean classes (exactly fallAngle changes nothing).
  if (a < tumbleAngle)
    UpdateState(EnemyState::active);
  else if (a < fallAngle)
    UpdateState(EnemyState::tumbling);
  else if (a > fallAngle)
    UpdateState(EnemyState::falling);

  // 7. Legs, along the body's own up axis.
  if (minOneGrounded) {
    // For h0 = 2 and a root at 1.5 the spring is 0.25, so the pushes add up to 0.5 W + 0.55 W =
    // 1.05 W. At rest height only the constant 0.55 W is left, and higher up the spring pulls
    // down.
    const Vector3 u = r->up();
    Push(body, u * W * spring * 2.0f);
    Push(body, u * W * legPushForce);
  }

  // 8. Upright couple.
  if (c < 2.0f * h0) StabilizingBody();
}

// The state is stored before its entry actions run. Concuss calls back with falling, and the
// equality test then returns at once instead of recursing without end.
void RigidEnemy::UpdateState(EnemyState s) {
  if (s == state) return;
  state = s;
  switch (s) {
    case EnemyState::active: ConfigureRb(5.0f, 5.0f, maxRotationForce, 1.0f); break;
    // Tumbling stops turning and keeps a tenth of the upright couple, so the body may right itself
    // or go over.
    case EnemyState::tumbling: ConfigureRb(1.0f, 4.0f, 0.0f, 0.1f); break;
    case EnemyState::falling:
      ConfigureRb(0.0f, 0.0f, 0.0f, 0.0f);
      Concuss();
      break;
    case EnemyState::recovering: ConfigureRb(4.0f, 4.0f, maxRotationForce, 0.15f); break;
    case EnemyState::dead:
      ConfigureRb(0.0f, 0.0f, 0.0f, 0.0f);
      KillRigidEnemy();
      break;
  }
}

// An argument of -1 leaves that value as it is. Drag goes to root and torso; the two gains are
// kept for RotateBody and StabilizingBody.
void RigidEnemy::ConfigureRb(float drag, float angularDrag, float rotation, float stabilize) {
  for (engine::Rigidbody* body : {rb_.get(), torsoRb_.get()}) {
    if (!body) continue;
    if (drag != -1.0f) body->drag = drag;
    if (angularDrag != -1.0f) body->angularDrag = angularDrag;
  }
  if (rotation != -1.0f) rotationForce_ = rotation;
  if (stabilize != -1.0f) stabilizeForce_ = stabilize;
}

void RigidEnemy::Concuss() {
  UpdateState(EnemyState::falling);
  ConfigureLegs(true);
  recovering = true;
  // The random factor spreads the times: a recoverTime of 2 gives 1.4 to 3 seconds.
  Invoke("GetUp", recoverTime * engine::Random::Range(0.7f, 1.5f));
}

// Standing up needs ground within half the rest height of the root. Otherwise, as in mid-air or
// without a root, it tries again after recoverTime.
void RigidEnemy::GetUp() {
  engine::Transform* r = root.get();
  if (!r || !engine::Physics::CheckSphere(r->position(), 0.5f * H(), GroundMask())) {
    Invoke("GetUp", recoverTime);
    return;
  }
  UpdateState(EnemyState::recovering);
  ConfigureLegs(false);
}

void RigidEnemy::RecoveryCooldown() { recovering = false; }

void RigidEnemy::ConfigureLegs(bool makeRagdoll) {
  // A repeated call must do nothing, or each leg bone would get a second joint.
  if (makeRagdoll == ragdoll_) return;
  ragdoll_ = makeRagdoll;
  if (!ik) return;
  for (size_t i = 0; i < ik->legs.size(); ++i) {
    engine::FabrikSolver* leg = ik->legs[i].get();
    if (!leg) continue;
    const int n = leg->chainLength;
    engine::Transform* bone = leg->transform();
    // Climbs from the solver's own bone, the tip, one parent at a time. With n = 2, k = 0 is the
    // knee and k = 1 the hip, and `bone` ends at the top of the leg.
    for (int k = 0; k < n; ++k) {
      engine::Transform* parent = bone->parent();
      if (!parent) break;
      engine::Transform* below = bone;
      bone = parent;
      if (makeRagdoll) {
        engine::Transform* above = bone->parent();
        engine::Rigidbody* connected = above ? above->GetComponent<engine::Rigidbody>() : nullptr;
        auto* joint = bone->gameObject()->AddComponent<engine::CharacterJoint>();
        // The limits depend on the current pose, so they are measured while the leg's bodies have
        // not yet been released below.
        ShapeLegJoint(*joint, *bone, *below, k, n);
        joint->connectedBody = connected;
      } else if (auto* joint = bone->GetComponent<engine::Joint>()) {
        // Off at once, so later steps of this frame no longer tie the body to a kinematic leg.
        joint->SetEnabled(false);
        engine::Destroy(joint);
      }
    }
    // Starting from the top bone reaches the bodies of the whole leg. They are released only after
    // the joints are in place, so the leg does not come apart.
    for (engine::Rigidbody* body : bone->GetComponentsInChildren<engine::Rigidbody>()) {
      body->isKinematic = !makeRagdoll;
      body->interpolation =
          makeRagdoll ? engine::RigidbodyInterpolation::Interpolate : engine::RigidbodyInterpolation::None;
    }
    // Solver and physics must not both drive the bones: the solver runs only while the bodies are
    // kinematic.
    leg->solve = !makeRagdoll;
    ik->ForceCurrentPosition(static_cast<int>(i));
  }
}

// Visits each pair of colliders once, so the cost grows with the square of their number: 20
// colliders make 210 calls, counting each with itself.
void RigidEnemy::DisableSelfCollision(bool ignore) {
  try {
    const auto colliders = GetComponentsInChildren<engine::Collider>();
    for (size_t i = 0; i < colliders.size(); ++i)
      for (size_t j = i; j < colliders.size(); ++j) engine::Physics::IgnoreCollision(colliders[i], colliders[j], ignore);
  } catch (const std::exception&) {
    // Whatever pairs were set stay set.
  }
}

// Returns 0 for no ground within 10 units or no root, which the spring factor treats as lowest and
// answers with the full push.
float RigidEnemy::RootHeight() {
  engine::Transform* r = root.get();
  engine::RaycastHit hit;
  if (r && engine::Physics::Raycast(r->position(), kDown, hit, 10.0f, GroundMask())) return hit.distance;
  return 0.0f;
}

// Equal and opposite forces add no net lift; they only turn the body, pulling the head above the
// torso. The strength is W when active and 0.1 W when tumbling.
void RigidEnemy::StabilizingBody() {
  Push(headRb_.get(), Vector3(0.0f, force_ * stabilizeForce_, 0.0f));
  Push(torsoRb_.get(), Vector3(0.0f, -force_ * stabilizeForce_, 0.0f));
}

void RigidEnemy::MoveBody(Vector3 dir) {
  // Scaling by each body's mass gives light and heavy parts the same acceleration, so the push
  // does not pull them apart.
  for (engine::Rigidbody* body : {rb_.get(), headRb_.get(), torsoRb_.get()})
    if (body) body->AddForce(dir * moveSpeed * body->mass, engine::ForceMode::Force);
}

void RigidEnemy::RotateBody(Vector3 dir) {
  engine::Transform* r = root.get();
  if (!r || !rb_) return;
  // Yaws from the forward axes: for the game's Euler order (roll, pitch, then yaw) the yaw of a
  // rotation is the heading of its forward axis, and LookRotation(dir) looks along dir. The same
  // angles as the Euler read-outs, without their trigonometry.
  const Vector3 fwd = r->forward();
  const float now = std::atan2(fwd.x, fwd.z) * engine::kRad2Deg;
  const float goal = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
  // Takes the short way round: from 170 to -170 the difference -340 becomes 20, and from -170 to
  // 170 the 340 becomes -20. The clamp to 2 degrees then caps the torque.
  float d = engine::Mathf::Repeat(goal - now, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  d = engine::Mathf::Clamp(d, -2.0f, 2.0f);
  rb_->AddTorque(Vector3(0.0f, d * force_ * rotationForce_, 0.0f), engine::ForceMode::Force);
}

Vector3 RigidEnemy::GetVelocity() const {
  if (!rb_) return Vector3(0.0f);
  // At the default scale of 0.25 the result reaches its full length of 1 at a speed of 4.
  return engine::ClampMagnitude(rb_->velocity() * moveLegsWithSpeedScale, 1.0f);
}

// The order matters: the legs are freed while `ik` still exists, since ConfigureLegs reaches them
// through it, and CancelInvoke then drops any GetUp that would raise the corpse.
void RigidEnemy::KillRigidEnemy() {
  DisableSelfCollision(false);
  ConfigureLegs(true);
  CancelInvoke();
  // The parts are gathered before the loop destroys or changes any of them.
  std::vector<engine::Transform*> parts;
  transform()->Traverse(parts, false);
  for (engine::Transform* t : parts) {
    engine::GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) continue;
    if (go->CompareTag("GrapplePoint")) engine::Destroy(go);
    go->tag = "Dead";
    // The corpse is what a kill's slow motion shows, when steps come only every few frames:
    // blended between them it falls smoothly.
    if (auto* body = go->GetComponent<engine::Rigidbody>()) body->interpolation = engine::RigidbodyInterpolation::Interpolate;
  }
  if (ik) ik->CollectGarbage();
  gameObject()->AddComponent<DestroyObject>()->time = 10.0f;  // the corpse goes 10 s later
  if (ik) engine::Destroy(ik.get());
  // Only this component goes now; the game object stays as the corpse until its DestroyObject
  // acts.
  engine::Destroy(this);
}

SB_REGISTER_COMPONENT(RigidEnemy, engine::Component) {
  SB_FIELD(root);
  SB_FIELD(head);
  SB_FIELD(torso);
  SB_FIELD(minOneGrounded);
  SB_FIELD(legPushForce);
  SB_FIELD(groundCheckRadius);
  SB_FIELD(moveLegsWithSpeedScale);
  SB_FIELD(moveSpeed);
  SB_FIELD_IN(maxRotationForce, 0, 1e6);
  SB_FIELD(recoverTime);
  SB_FIELD(recoveryForce);
  SB_FIELD(tumbleAngle);
  SB_FIELD(fallAngle);
  SB_FIELD(getupMagT);
  SB_FIELD(getupAng);
  SB_METHOD(Concuss);
  // GetUp and RecoveryCooldown are also named as strings in the Invoke and CancelInvoke calls
  // above, so a rename must change both places.
  SB_METHOD(GetUp);
  SB_METHOD(RecoveryCooldown);
  SB_METHOD(CaluclateForce);
  SB_METHOD(StabilizingBody);
  SB_METHOD(KillRigidEnemy);
  SB_METHOD(ConfigureLegs);
  SB_METHOD(DisableSelfCollision);
}

}  // namespace game
