// Bodies: a Rigidbody's Bullet body, built from its colliders' shape, kept in step with the
// component's fields (mass, kinematic, gravity, freeze flags, collision detection) and with
// moves of its transform.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

namespace {

// The freezeRotation switch is folded into the constraint bits, so ApplySettings compares one
// integer to notice a change in either field.
int LockMaskOf(const Rigidbody& rb) {
  return rb.constraints | (rb.freezeRotation ? RigidbodyConstraints::FreezeRotation : 0);
}

}  // namespace

void PhysicsWorld::AddBody(Rigidbody* rb) {
  // A Rigidbody that already has a state is left alone, so a repeated call can't register a second
  // body.
  if (rb->state_) return;
  ++registryVersion_;
  rb->transform()->SetWatched(true);
  auto b = std::make_unique<BodyState>();
  b->rb = rb;
  b->t = rb->transform();
  // Contacts and queries get from a Bullet object back to the engine through this handle. It lives
  // in the heap-allocated BodyState, so its address holds when bodies_ grows or is sorted.
  b->handle.kind = Handle::Body;
  b->handle.body = b.get();
  b->handle.layer = rb->gameObject()->layer();
  rb->state_ = b.get();
  watched_[b->t].body = b.get();
  bodies_.push_back(std::move(b));
  orderDirty_ = true;
  // Colliders below may now belong to this body.
  std::vector<Transform*> ts;
  rb->transform()->Traverse(ts, true);
  for (Transform* t : ts)
    for (auto& comp : t->gameObject()->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_) c->state_->ownerDirty = true;
  ownersDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b) return;
  ++registryVersion_;
  // The loop walks a copy, so it stays valid even if a call inside it edits b->joints. Each joint
  // forgets this body on whichever side held it.
  for (JointState* j : std::vector<JointState*>(b->joints)) {
    RemoveConstraint(*j);
    j->dirty = true;
    if (j->a == b) j->a = nullptr;
    if (j->b == b) j->b = nullptr;
  }
  b->joints.clear();
  // Detach erases from both of the body's lists, so the members are copied out before the loop.
  std::vector<ColliderState*> members = b->colliders;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderState* c : members) {
    Detach(*c);
    RemoveStandalone(*c);
    // Detach leaves the owner null. If no other body is found the new owner is null too, and
    // without this reset ResolveOwner would see no change and return early, leaving the collider
    // with no static object.
    c->attached = false;
    c->ownerDirty = true;
  }
  ownersDirty_ = true;
  RemoveBodyFromWorld(*b);
  rb->state_ = nullptr;
  Unwatch(b->t, b, nullptr);
  for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
    if (it->get() == b) {
      // A body that has a shape moves to retiredBodies_ instead of being destroyed here; the erase
      // below then only drops an empty slot.
      if ((*it)->body && (*it)->body->getCollisionShape()) retiredBodies_.push_back(std::move(*it));
      bodies_.erase(it);
      break;
    }
}

void PhysicsWorld::RebuildBody(BodyState& b) {
  b.dirty = false;
  orderDirty_ = true;
  Rigidbody* rb = b.rb;
  Transform* t = rb->transform();
  // Read before b.version is overwritten further down, since it decides whether the interpolation
  // history restarts.
  const bool teleported = t->version() != b.version;
  btCollisionShape* shape = AssembleShape(b);
  const btTransform frame = BodyFrame(b);

  // Taking the body out before its shape changes makes Bullet drop the pairs and contacts computed
  // with the old shape. It also marks the body's joints dirty.
  if (b.inWorld) RemoveBodyFromWorld(b);
  if (!b.body) {
    // Mass 1 and unit inertia are placeholders; the forced ApplySettings below sets the real
    // values before the body enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.handle);
    // Velocities held in the state while no Bullet body existed are handed to the new one.
    b.body->setLinearVelocity(ToBt(b.velocity));
    b.body->setAngularVelocity(ToBt(b.angular));
  } else {
    b.body->setCollisionShape(shape);
  }
  // With no material, friction is 0.6 and bounciness 0.
  const PhysicMaterial* m = b.handle.material;
  b.body->setFriction(m ? m->dynamicFriction : 0.6f);
  b.body->setRestitution(m ? m->bounciness : 0.0f);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  b.handle.layer = rb->gameObject()->layer();
  // Forced because inertia and the collision-detection sizes depend on the shape, which may have
  // changed while the fields did not. It must precede AddBodyToWorld, as Bullet reads the mass,
  // the flags and the gravity flag when a body is added.
  ApplySettings(b, true);
  AddBodyToWorld(b);
  if (!b.interpInit || teleported) ResetHistory(b);
  b.version = t->version();
  // Taking over the current versions stops the next SyncCollider from treating the pose just built
  // in as a new move.
  for (ColliderState* c : b.colliders) c->version = c->collider->transform()->version();
  for (ColliderState* c : b.triggers) {
    c->version = c->collider->transform()->version();
    c->handle.dynamic = b.handle.dynamic;
    if (c->object) c->object->setWorldTransform(frame * c->local);
  }
}

void PhysicsWorld::AddBodyToWorld(BodyState& b) {
  if (b.inWorld || !b.body) return;
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // A kinematic body must not fall asleep, or its scripted moves would stop affecting what it
  // touches.
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  // Bullet constraints refer to their bodies, so they go before the body does. The dirty flag
  // marks each joint for rebuilding.
  for (JointState* j : b.joints) {
    RemoveConstraint(*j);
    j->dirty = true;
  }
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Pushes Rigidbody fields into Bullet, each group only when it differs from the value last
// applied, or all of them with force. It may set b.dirty, which the caller has to check
// afterwards. Needs an existing Bullet body.
void PhysicsWorld::ApplySettings(BodyState& b, bool force) {
  Rigidbody* rb = b.rb;
  btRigidBody* body = b.body.get();
  const bool kin = rb->isKinematic;
  // Bullet treats mass 0 as static, so a dynamic body with mass 0 or less gets 1e-7 instead.
  const float mass = std::max(rb->mass, 1e-7f);
  if (force || kin != b.kinematic || mass != b.mass) {
    // Bullet files a body as moving or static when it is added, so a kinematic switch needs a
    // remove and re-add. During a rebuild the body is already out and this stays false.
    const bool readd = b.inWorld && kin != b.kinematic;
    if (readd) world_->removeRigidBody(body);
    if (!force && kin != b.kinematic) ResetHistory(b);  // no blend across the switch
    btCollisionShape* shape = body->getCollisionShape();
    if (kin) {
      body->setMassProps(0.0f, btVector3(0, 0, 0));
      // setMassProps with mass 0 has just set the static flag. It is cleared again so that Bullet
      // sees a kinematic body, one that moves, and not fixed geometry.
      body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      // Empty and concave shapes can't supply a local inertia, so they keep zero and take the
      // fallback below.
      if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE && !shape->isConcave())
        shape->calculateLocalInertia(mass, inertia);
      // Zero inertia would mean a body that can't be turned. The fallback is a tenth of the mass
      // per axis: mass 10 gives (1, 1, 1).
      if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
      body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(mass, inertia);
      // A plain activate can't replace DISABLE_DEACTIVATION, which a body keeps from its kinematic
      // time, so the state is forced. Otherwise it would never sleep again.
      if (body->getActivationState() == DISABLE_DEACTIVATION || body->getActivationState() == ISLAND_SLEEPING)
        body->forceActivationState(ACTIVE_TAG);
      body->activate(true);
    }
    body->updateInertiaTensor();
    b.kinematic = kin;
    b.mass = mass;
    b.handle.dynamic = !kin;
    for (ColliderState* c : b.triggers) c->handle.dynamic = !kin;
    if (readd) {
      world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      if (kin) body->forceActivationState(DISABLE_DEACTIVATION);
      for (ColliderState* c : b.triggers)
        if (c->inWorld) world_->refreshBroadphaseProxy(c->object.get());
    }
    // A mesh collider switches between its triangles and its hull.
    for (ColliderState* c : b.colliders)
      if (c->key.kind == Collider::Kind::Mesh && c->key.convex != !kin) b.dirty = true;
  }
  if (force || rb->useGravity != b.gravity) {
    // Without this flag Bullet would overwrite the body's own gravity with the world's whenever
    // the body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(rb->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.gravity = rb->useGravity;
    if (!kin) body->activate(true);
  }
  const int lock = LockMaskOf(*rb);
  if (force || lock != b.lockMask) {
    using RC = RigidbodyConstraints;
    body->setLinearFactor(btVector3((lock & RC::FreezePositionX) ? 0.0f : 1.0f, (lock & RC::FreezePositionY) ? 0.0f : 1.0f,
                                    (lock & RC::FreezePositionZ) ? 0.0f : 1.0f));
    body->setAngularFactor(btVector3((lock & RC::FreezeRotationX) ? 0.0f : 1.0f, (lock & RC::FreezeRotationY) ? 0.0f : 1.0f,
                                     (lock & RC::FreezeRotationZ) ? 0.0f : 1.0f));
    // The factors only limit later changes, so spin already present on a locked axis is removed
    // here. A factor of (1, 0, 1) turns (1, 2, 3) into (1, 0, 3).
    if (lock & RC::FreezeRotation) {
      btVector3 w = body->getAngularVelocity() * body->getAngularFactor();
      body->setAngularVelocity(w);
    }
    b.lockMask = lock;
  }
  if (force || rb->collisionDetectionMode != b.ccdMode) {
    btVector3 mn, mx;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = mx - mn;
    // The smallest side sets the fast-motion limits. With 0.2, the threshold is 0.05 in continuous
    // modes and 0.1 in discrete mode, and the swept radius is 0.08. An empty shape gives 0, which
    // turns the sweep off in Bullet.
    float d = std::max(1e-3f, static_cast<float>(std::min(ext.x(), std::min(ext.y(), ext.z()))));
    if (body->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) d = 0.0f;
    b.minExtent = d;
    const bool continuous = rb->collisionDetectionMode != CollisionDetectionMode::Discrete;
    body->setCcdMotionThreshold(d > 0.0f ? d * (continuous ? 0.25f : 0.5f) : 0.0f);
    body->setCcdSweptSphereRadius(d * 0.4f);
    b.ccdMode = rb->collisionDetectionMode;
  }
  // Interpolation switched on (a corpse going limp): the history starts from the pose before this
  // step, so the blend runs from the first step after the switch instead of from the second.
  if (rb->interpolation != RigidbodyInterpolation::None && !b.interpInit) ResetHistory(b);
}

void PhysicsWorld::SetObjectPose(BodyState& b, const Vector3& pos, const Quaternion& rot, bool teleport) {
  if (!b.body) return;
  // Bullet's frame sits at the centre of mass, not at the transform's origin. With pos (5, 0, 0),
  // a quarter turn about Z and offset (0, 1, 0), the frame lands at (4, 0, 0).
  const btTransform frame = ToBt(pos + rot * b.comOffset, rot);
  b.body->setWorldTransform(frame);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms. Closing
  // it makes a teleport a jump without speed; leaving it open lets the move push things.
  if (teleport) b.body->setInterpolationWorldTransform(frame);
  if (!b.kinematic) b.body->activate(true);
  for (ColliderState* c : b.triggers)
    if (c->object) c->object->setWorldTransform(frame * c->local);
}

void PhysicsWorld::SyncBody(BodyState& b) {
  // A dirty body is skipped because RebuildBody will read the pose anyway.
  if (!b.body || b.dirty) return;
  Transform* t = b.t;
  if (t->version() == b.version) return;
  orderDirty_ = true;  // it may have been reparented
  SetObjectPose(b, t->position(), t->rotation(), true);
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
  ResetHistory(b);
  b.version = t->version();
}

// Orders bodies by their transform's depth, so a parent's body is synced before those below it.
// Depths 0, 2, 1 trigger a sort because 1 follows 2; the stable sort keeps equal depths in their
// old order.
void PhysicsWorld::SortBodies() {
  orderDirty_ = false;
  bool sorted = true;
  int prev = -1;
  for (auto& b : bodies_) {
    int d = 0;
    for (Transform* t = b->t->parent(); t; t = t->parent()) ++d;
    b->depth = d;
    if (d < prev) sorted = false;
    prev = d;
  }
  if (!sorted)
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const std::unique_ptr<BodyState>& x, const std::unique_ptr<BodyState>& y) { return x->depth < y->depth; });
}

// Every body after the colliders' sync: rebuilt if its shape changed, moved if its transform
// was written, and its fields applied.
void PhysicsWorld::SyncBodies() {
  // Sorting happens before the walk only. Syncing a body may set orderDirty_ again, and that waits
  // for the next call, so bodies_ isn't reordered under the loop.
  if (orderDirty_) SortBodies();
  for (auto& bp : bodies_) SyncBodyState(*bp, true);
}

// One body: rebuilt when it must be, teleported when its transform moved; with `fields` also the
// Rigidbody's fields and its layer.
void PhysicsWorld::SyncBodyState(BodyState& b, bool fields) {
  // RebuildBody applies pose, fields, layer and trigger poses itself, so nothing remains to be
  // done after it.
  if (b.dirty || !b.body) {
    RebuildBody(b);
    return;
  }
  Transform* t = b.t;
  if (t->version() != b.version) {
    orderDirty_ = true;  // it may have been reparented
    SetObjectPose(b, t->position(), t->rotation(), true);
    world_->updateSingleAabb(b.body.get());
    ResetHistory(b);
    b.version = t->version();
  }
  if (fields) {
    ApplySettings(b, false);
    // A kinematic switch can require another mesh shape. Rebuilding at once keeps the body from
    // running a step with the wrong one.
    if (b.dirty) {
      RebuildBody(b);
      return;
    }
    if (b.handle.layer != b.rb->gameObject()->layer()) {
      b.handle.layer = b.rb->gameObject()->layer();
      // Pair filtering is decided when boxes begin to overlap, so a new layer needs the proxy's
      // pairs found afresh.
      world_->refreshBroadphaseProxy(b.body.get());
    }
  }
  // Runs even if the transform was not written, because the simulation itself may have moved the
  // body.
  if (!b.triggers.empty()) {
    const btTransform& frame = b.body->getWorldTransform();
    for (ColliderState* c : b.triggers)
      if (c->object) c->object->setWorldTransform(frame * c->local);
  }
}

}  // namespace engine::physics_detail
