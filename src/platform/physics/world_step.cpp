// The fixed step: the sync of transforms, fields and structure into Bullet, pending forces and
// velocity changes, Bullet's step, poses back to transforms, then joints and events; and the
// interpolated bodies' blend between steps.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

void PhysicsWorld::SyncIn() {
  if (anyShown_) {
    // Bullet and the shapes are built from simulated poses; the blends go back on afterwards.
    RestoreSimulated();
    SyncInNow();
    ShowInterpolated(shownAlpha_);
  } else {
    SyncInNow();
  }
  Transform::ClearWatchedMoves();
  syncedRegistry_ = registryVersion_;
  syncedLayers_ = GameObject::layerChanges();
  syncedReparents_ = Transform::reparents();
}

void PhysicsWorld::SyncForQuery() {
  // Many queries in a row (every enemy's ground checks) cost what moved since the last, not a
  // pass over everything each.
  if (ownersDirty_ || syncedRegistry_ != registryVersion_ || syncedLayers_ != GameObject::layerChanges() ||
      syncedReparents_ != Transform::reparents()) {
    SyncIn();
    return;
  }
  if (!Transform::watchedMoves().empty()) SyncMoved();
}

void PhysicsWorld::SyncMoved() {
  moved_ = Transform::watchedMoves();
  Transform::ClearWatchedMoves();
  for (Transform* t : moved_) {
    auto it = watched_.find(t);
    if (it == watched_.end()) continue;
    for (ColliderState* c : it->second.colliders) {
      SyncCollider(*c, false);  // nothing was re-parented since the last full sync
      if (c->owner && c->owner->dirty) RebuildBody(*c->owner);
    }
  }
  for (Transform* t : moved_) {
    auto it = watched_.find(t);
    if (it != watched_.end() && it->second.body) SyncBodyState(*it->second.body, false);
  }
  moved_.clear();
}

void PhysicsWorld::SyncInNow() {
  SyncColliders();
  SyncBodies();
  SyncJoints();
  retiredShapes_.clear();
  retiredMeshes_.clear();
  retiredColliders_.clear();
  retiredBodies_.clear();
}

void PhysicsWorld::SyncPoses() {
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (b.body && !b.dirty && b.t->version() != b.version) SyncBody(b);
  }
  for (auto& cp : colliders_) {
    ColliderState& c = *cp;
    if (!c.owner && c.inWorld && c.t->version() != c.version && c.t->lossyScale() == c.key.scale) {
      SyncStatic(c);
      c.version = c.t->version();
    }
  }
}

namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// `q` is the rotation of the body's frame.
bool Finite(const btRigidBody* body, const btQuaternion& q) {
  const btTransform& frame = body->getWorldTransform();
  return Finite(frame.getOrigin()) && Finite(body->getLinearVelocity()) && Finite(body->getAngularVelocity()) &&
         std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

}  // namespace

void PhysicsWorld::PutBackFinite(BodyState& b) {
  btRigidBody* body = b.body.get();
  const btTransform back = b.hasLastFinite ? b.lastFinite : ToBt(b.t->position() + b.t->rotation() * b.comOffset, b.t->rotation());
  body->setWorldTransform(back);
  if (body->getMotionState()) body->getMotionState()->setWorldTransform(back);
  body->setInterpolationWorldTransform(back);
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body->clearForces();
  if (!b.reportedNonFinite) {
    b.reportedNonFinite = true;
    Log::Warning("Physics: the body of \"" + b.t->gameObject()->name +
                 "\" turned non-finite; it is put back at its last finite pose, at rest");
  }
}

void PhysicsWorld::Step(float dt) {
  SyncIn();
  stepping_ = true;
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    btRigidBody* body = b.body.get();
    if (!body || !b.inWorld) continue;
    Rigidbody* rb = b.rb;
    if (b.kinematic) {
      if (b.hasMovePos || b.hasMoveRot) {
        Transform* t = b.t;
        const Quaternion q = b.hasMoveRot ? b.moveRot : t->rotation();
        const Vector3 p = b.hasMovePos ? b.movePos : t->position();
        // Only the target is set: Bullet derives the velocity that carries what touches it.
        body->setWorldTransform(ToBt(p + q * b.comOffset, q));
        b.moved = true;
      }
      b.preVelocity = FromBt(body->getLinearVelocity());
    } else {
      if (b.hasMovePos || b.hasMoveRot) {
        Transform* t = b.t;
        SetObjectPose(b, b.hasMovePos ? b.movePos : t->position(), b.hasMoveRot ? b.moveRot : t->rotation(), true);
      }
      const bool pending = b.dv != Vector3(0.0f) || b.dw != Vector3(0.0f);
      const bool pushed = b.force != Vector3(0.0f) || b.torque != Vector3(0.0f);
      if (pending || pushed) body->activate(true);
      if (body->isActive()) {
        btVector3 v = body->getLinearVelocity();
        btVector3 w = body->getAngularVelocity();
        const float maxW = std::max(0.0f, rb->maxAngularVelocity);
        const bool drag = rb->drag > 0.0f || rb->angularDrag > 0.0f;
        if (pending || drag || w.length2() > maxW * maxW) {
          v += ToBt(b.dv) * body->getLinearFactor();
          w += ToBt(b.dw) * body->getAngularFactor();
          if (rb->drag > 0.0f) v *= std::max(0.0f, 1.0f - rb->drag * dt);
          if (rb->angularDrag > 0.0f) w *= std::max(0.0f, 1.0f - rb->angularDrag * dt);
          if (w.length2() > maxW * maxW) w *= maxW / w.length();
          body->setLinearVelocity(v);
          body->setAngularVelocity(w);
        }
        if (pushed) {
          body->applyCentralForce(ToBt(b.force));
          body->applyTorque(ToBt(b.torque));
        }
        b.preVelocity = FromBt(v);
      } else {
        b.preVelocity = Vector3(0.0f);
      }
    }
    b.force = b.torque = b.dv = b.dw = Vector3(0.0f);
    b.hasMovePos = b.hasMoveRot = false;
  }
  ApplySprings();

  world_->stepSimulation(dt, 0, dt);

  // Poses back to transforms, parents before children. Each body's version is taken right after
  // its own write: later writes only touch deeper bodies, never its ancestors.
  if (orderDirty_) SortBodies();
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    btRigidBody* body = b.body.get();
    if (!body || !b.inWorld) continue;
    bool write = false;
    if (b.kinematic) {
      // A kinematic body follows its transform: one a parent dragged along goes there now.
      write = b.moved;
      b.moved = false;
      if (!write) {
        if (b.t->version() != b.version) {
          SyncBody(b);
          for (ColliderState* c : b.colliders) c->version = c->t->version();
          for (ColliderState* c : b.triggers) c->version = c->t->version();
        } else if (b.rb->interpolation != RigidbodyInterpolation::None) {
          ShiftHistory(b);
        }
        continue;
      }
    } else if (body->isActive()) {
      write = true;
      const float maxW = std::max(0.0f, b.rb->maxAngularVelocity);
      const btVector3 w = body->getAngularVelocity();
      if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
    } else {
      // Asleep: only put it back if a moving parent body dragged its transform along.
      write = b.t->version() != b.version;
    }
    btQuaternion frameRot;
    if (write) frameRot = body->getWorldTransform().getRotation();
    if (write && !Finite(body, frameRot)) {
      // Absurd forces or data can turn a body's state to NaN or infinity; it must never reach
      // the transforms, nor spread to what touches it. Back to its last finite pose, at rest.
      PutBackFinite(b);
      write = false;
    }
    if (write) {
      const btTransform& frame = body->getWorldTransform();
      b.lastFinite = frame;
      b.hasLastFinite = true;
      const Quaternion rot = FromBt(frameRot);
      const Vector3 pos = FromBt(frame.getOrigin()) - rot * b.comOffset;
      b.t->SetPositionAndRotation(pos, rot);
      for (ColliderState* c : b.triggers)
        if (c->object) c->object->setWorldTransform(frame * c->local);
    }
    // Our own writes are not moves by someone else.
    b.version = b.t->version();
    for (ColliderState* c : b.colliders) c->version = c->t->version();
    for (ColliderState* c : b.triggers) c->version = c->t->version();
    if (b.rb->interpolation != RigidbodyInterpolation::None) ShiftHistory(b);
  }
  // Everything that moved since the sync at the start of the step was written here, and is in
  // Bullet already: queries need not look at it again.
  Transform::ClearWatchedMoves();
  RemoveBrokenJoints();
  stepping_ = false;
  CollectContacts();
  DispatchEvents();
}

// Interpolation. The history is kept in the parent's space, so a moving parent carries the blend
// with it. Our blended writes (and putting the simulated pose back) are recorded like the step's
// own writes: every body or collider whose transform version was current before such a pass gets
// the new version after it, so only changes by someone else count as teleports.

void PhysicsWorld::MarkClean() {
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    b.clean = b.t->version() == b.version;
    for (ColliderState* c : b.colliders) c->clean = c->t->version() == c->version;
    for (ColliderState* c : b.triggers) c->clean = c->t->version() == c->version;
  }
}

void PhysicsWorld::KeepClean() {
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (b.clean) b.version = b.t->version();
    for (ColliderState* c : b.colliders)
      if (c->clean) c->version = c->t->version();
    for (ColliderState* c : b.triggers)
      if (c->clean) c->version = c->t->version();
  }
}

bool PhysicsWorld::Untouched(const BodyState& b) {
  const Transform* t = b.t;
  return t->parent() == b.interpParent && t->localPosition() == b.shownPos && t->localRotation() == b.shownRot;
}

void PhysicsWorld::ResetHistory(BodyState& b) {
  if (b.rb->interpolation == RigidbodyInterpolation::None) {
    b.interpInit = false;
    return;
  }
  const bool carried = b.carried;
  b.carried = false;
  // A carry moves the parent, not the local pose: the history still holds.
  if (carried && b.interpInit && b.t->parent() == b.interpParent) return;
  b.prevPos = b.currPos = b.t->localPosition();
  b.prevRot = b.currRot = b.t->localRotation();
  b.interpParent = b.t->parent();
  b.interpInit = true;
}

void PhysicsWorld::ShiftHistory(BodyState& b) {
  b.carried = false;
  if (!b.interpInit || b.t->parent() != b.interpParent) {
    ResetHistory(b);
    return;
  }
  b.prevPos = b.currPos;
  b.prevRot = b.currRot;
  b.currPos = b.t->localPosition();
  b.currRot = b.t->localRotation();
}

void PhysicsWorld::RestoreOne(BodyState& b) {
  if (!b.interpShown) return;
  b.interpShown = false;
  b.carried = false;  // its pose is set next: a teleport
  if (Untouched(b)) b.t->SetLocalPositionAndRotation(b.currPos, b.currRot);
}

void PhysicsWorld::RestoreSimulated() {
  if (!anyShown_) return;
  anyShown_ = false;
  MarkClean();
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.interpShown) continue;
    b.interpShown = false;
    if (Untouched(b)) {
      b.t->SetLocalPositionAndRotation(b.currPos, b.currRot);
      // Moved by a parent meanwhile: the next sync carries it (a teleport that keeps the history).
      b.carried = !b.clean;
    } else {
      b.carried = false;  // written by someone else: a teleport from there
    }
  }
  KeepClean();
}

void PhysicsWorld::ShowInterpolated(float alpha) {
  shownAlpha_ = alpha;
  RestoreSimulated();
  bool any = false;
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (b.rb->interpolation == RigidbodyInterpolation::None || !b.body || b.dirty || !b.inWorld) continue;
    any = true;
    // Teleports since the last step take effect now (and restart the history there).
    if (b.t->version() != b.version) SyncBody(b);
  }
  if (!any) return;
  MarkClean();
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (b.rb->interpolation == RigidbodyInterpolation::None || !b.body || b.dirty || !b.inWorld || !b.interpInit ||
        b.t->parent() != b.interpParent)
      continue;
    if (b.prevPos == b.currPos && b.prevRot == b.currRot) continue;  // at rest: nothing to blend
    b.t->SetLocalPositionAndRotation(b.prevPos + (b.currPos - b.prevPos) * alpha, Slerp(b.prevRot, b.currRot, alpha));
    b.shownPos = b.t->localPosition();
    b.shownRot = b.t->localRotation();
    b.interpShown = true;
    anyShown_ = true;
  }
  KeepClean();
}

void PhysicsWorld::SimulatedPose(const BodyState& b, Vector3& pos, Quaternion& rot) {
  if (!b.interpShown) {
    pos = b.t->position();
    rot = b.t->rotation();
    return;
  }
  // Compose the chain of local poses, taking the simulated one wherever a blend is shown.
  std::vector<const Transform*> chain;
  for (const Transform* t = b.t; t; t = t->parent()) chain.push_back(t);
  pos = Vector3(0.0f);
  rot = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  Vector3 scale(1.0f);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* t = *it;
    Vector3 lp = t->localPosition();
    Quaternion lr = t->localRotation();
    const Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (const BodyState* s = rb ? rb->state_ : nullptr; s && s->interpShown && Untouched(*s)) {
      lp = s->currPos;
      lr = s->currRot;
    }
    pos = pos + rot * (scale * lp);
    rot = rot * lr;
    scale = scale * t->localScale();
  }
}

}  // namespace engine::physics_detail
