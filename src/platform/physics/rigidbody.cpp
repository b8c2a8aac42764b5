/*
 * Turns calls on a body into writes to its Bullet body or into pending values in its BodyState
 * record, which the physics world works through at the next step. Velocities, poses, waking and
 * sleeping act at once when the Bullet body exists, while forces, torques and Move targets only
 * gather in the record. Without a record, setters leave the physics side alone and getters return
 * zero or the transform's pose. Methods that read the inertia or comOffset run SyncIn first, so
 * that field changes made since the last step are counted.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::FromBt;
using physics_detail::PhysicsWorld;
using physics_detail::ToBt;

Rigidbody::~Rigidbody() {
  // Exists is asked first because Get would create a world just for this removal.
  if (state_ && PhysicsWorld::Exists()) PhysicsWorld::Get().RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }

void Rigidbody::OnDisable() {
  if (state_) PhysicsWorld::Get().RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
  if (!state_) return Vector3(0.0f);
  if (state_->body) return FromBt(state_->body->getLinearVelocity());
  return state_->velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!state_) return;
  if (btRigidBody* b = state_->body.get()) {
    if (state_->kinematic) return;
    // The factor scales each axis, so a locked axis stays still: a factor of (1, 0, 1) turns (3,
    // 4, 5) into (3, 0, 5). The activate call matters because Bullet does not move a sleeping
    // body, whatever its velocity.
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    b->activate(true);
  } else {
    state_->velocity = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (!state_) return Vector3(0.0f);
  if (state_->body) return FromBt(state_->body->getAngularVelocity());
  return state_->angular;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!state_) return;
  if (btRigidBody* b = state_->body.get()) {
    if (state_->kinematic) return;
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
  } else {
    state_->angular = w;
  }
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  BodyState* s = state_;
  if (!s || isKinematic) return;
  const float m = std::max(mass, 1e-7f);
  // With a mass of 2 and f = 10, Force adds 10 and Acceleration 20 to the pending force; Impulse
  // adds 5 and VelocityChange 10 to the pending velocity change.
  switch (mode) {
    case ForceMode::Force: s->force += f; break;
    case ForceMode::Acceleration: s->force += f * m; break;
    case ForceMode::Impulse: s->dv += f / m; break;
    case ForceMode::VelocityChange: s->dv += f; break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(transform()->rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  BodyState* s = state_;
  if (!s || isKinematic) return;
  if (mode == ForceMode::Force) {
    s->torque += torque;
    return;
  }
  if (mode == ForceMode::VelocityChange) {
    s->dw += torque;
    return;
  }
  // Acceleration and Impulse need the body's inertia.
  PhysicsWorld::Get().SyncIn();
  // Read only after the sync, which may have built or replaced the Bullet body.
  btRigidBody* b = s->body.get();
  if (!b) return;
  if (mode == ForceMode::Impulse) {
    s->dw += FromBt(b->getInvInertiaTensorWorld() * ToBt(torque));
  } else {
    const btMatrix3x3& inv = b->getInvInertiaTensorWorld();
    // Acceleration: torque = I * alpha; I is the inverse of the inverse tensor where it exists.
    btVector3 diag(inv[0][0], inv[1][1], inv[2][2]);
    btMatrix3x3 I = inv.inverse();
    // A zero inverse inertia means that no torque can turn the body, and the inverse computed
    // above is then unusable.
    if (diag.isZero()) return;
    s->torque += FromBt(I * ToBt(torque));
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  AddTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  AddForce(force, mode);
  // The torque is arm x force: 10 along z, applied 2 along x from the centre, gives (0, -20, 0). A
  // force through the centre gives none.
  AddTorque(glm::cross(worldPoint - worldCenterOfMass(), force), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!state_) return;
  state_->hasMovePos = true;
  state_->movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!state_) return;
  state_->hasMoveRot = true;
  state_->moveRot = glm::normalize(q);
}

Vector3 Rigidbody::position() const {
  if (!state_) return transform()->position();
  Vector3 p;
  Quaternion q;
  PhysicsWorld::SimulatedPose(*state_, p, q);
  return p;
}

Quaternion Rigidbody::rotation() const {
  if (!state_) return transform()->rotation();
  Vector3 p;
  Quaternion q;
  PhysicsWorld::SimulatedPose(*state_, p, q);
  return q;
}

void Rigidbody::SetPosition(const Vector3& p) {
  // The rotation kept is the simulated one, not the blend on show.
  if (state_) PhysicsWorld::RestoreOne(*state_);
  transform()->SetPosition(p);
  if (state_) PhysicsWorld::Get().SyncBody(*state_);
}

void Rigidbody::SetRotation(const Quaternion& q) {
  if (state_) PhysicsWorld::RestoreOne(*state_);
  // The restore has to come before this write, so that the position kept is the simulated one, and
  // the sync after it, so that Bullet gets the new rotation.
  transform()->SetRotation(q);
  if (state_) PhysicsWorld::Get().SyncBody(*state_);
}

Vector3 Rigidbody::centerOfMass() const {
  if (!state_) return Vector3(0.0f);
  if (state_->comOverride) return state_->comLocal;
  PhysicsWorld::Get().SyncIn();
  const Vector3 s = transform()->lossyScale();
  auto safe = [](float a, float b) { return std::abs(b) < 1e-12f ? 0.0f : a / b; };
  // comOffset is in world units along the body's axes, so the scale is divided out: 3 at scale 2
  // is 1.5 locally. An axis scaled to zero gives 0 instead of a division by zero.
  return Vector3(safe(state_->comOffset.x, s.x), safe(state_->comOffset.y, s.y), safe(state_->comOffset.z, s.z));
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  if (!state_) return;
  state_->comOverride = true;
  state_->comLocal = local;
  state_->dirty = true;
}

void Rigidbody::ResetCenterOfMass() {
  if (!state_) return;
  state_->comOverride = false;
  state_->dirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!state_) return transform()->position();
  PhysicsWorld::Get().SyncIn();
  // The offset already includes the scale, so it is only rotated.
  return position() + rotation() * state_->comOffset;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds the spin's share, w x r: turning at 2 rad/s about y, a point 3 along x gains (0, 0, -6).
  return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Bounds Rigidbody::worldBounds() const {
  bool any = false;
  Bounds out(transform()->position(), Vector3(0.0f));
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>()) {
    // Child colliders can belong to a nested Rigidbody; those are left out.
    if (!c->isActiveAndEnabled() || c->attachedRigidbody() != this) continue;
    // The first collider replaces the starting point instead of growing it, or the bounds would
    // include the object's position even when the colliders lie away from it.
    if (!any) out = c->bounds();
    else out.Encapsulate(c->bounds());
    any = true;
  }
  return out;
}

bool Rigidbody::IsSleeping() const {
  return state_ && state_->body && !state_->kinematic && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (state_ && state_->body && !state_->kinematic) state_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!state_ || !state_->body || state_->kinematic) return;
  // Velocities are cleared so that the body does not resume its old motion when something wakes
  // it.
  state_->body->setLinearVelocity(btVector3(0, 0, 0));
  state_->body->setAngularVelocity(btVector3(0, 0, 0));
  state_->body->setActivationState(ISLAND_SLEEPING);
}

SB_REGISTER_COMPONENT(Rigidbody, Component) {
  SB_FIELD_IN(mass, 1e-6, 1e6);
  SB_FIELD_IN(drag, 0, 1e4);
  SB_FIELD_IN(angularDrag, 0, 1e4);
  SB_FIELD(useGravity);
  SB_FIELD(isKinematic);
  SB_FIELD(interpolation);
  SB_FIELD(collisionDetectionMode);
  SB_FIELD(freezeRotation);
  SB_FIELD_IN(maxAngularVelocity, 0, 1e5);
  SB_FIELD(constraints);
  SB_METHOD(WakeUp);
  SB_METHOD(Sleep);
  SB_METHOD(ResetCenterOfMass);
}

}  // namespace engine
