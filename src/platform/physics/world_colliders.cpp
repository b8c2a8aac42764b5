// Colliders: which body each one belongs to (or none: static geometry), the Bullet objects of
// static geometry and triggers, and following moves, reparenting and field changes of colliders.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

namespace {

// Wakes each dynamic body whose bounds meet the tested box. Plain collision objects fail the
// upcast, and static or kinematic bodies are passed over. Returning true keeps the search going.
struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    if (btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject)))
      if (!rb->isStaticOrKinematicObject()) rb->activate(true);
    return true;
  }
};

// The shape fields (not the scale: a scale change shows as a move) differ from the built shape.
bool FieldsChanged(const ColliderState& c) {
  // No key means nothing has been built to compare with, so the shape counts as changed.
  if (!c.hasKey) return true;
  const Collider* col = c.collider;
  const ShapeKey& k = c.key;
  if (col->center != k.center || col->isTrigger != k.isTrigger) return true;
  switch (k.kind) {
    case Collider::Kind::Box: return static_cast<const BoxCollider*>(col)->size != k.size;
    case Collider::Kind::Sphere: return static_cast<const SphereCollider*>(col)->radius != k.radius;
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(col);
      // The direction is clamped before comparing, so a field of 5 matches a stored 2 and doesn't
      // cause a rebuild every step.
      return cap->radius != k.radius || cap->height != k.height || std::clamp(cap->direction, 0, 2) != k.direction;
    }
    case Collider::Kind::Mesh:
      // A mesh is expected to be convex only under a non-kinematic body. Gaining or losing an
      // owner, or switching the owner's isKinematic, therefore counts as a change too.
      return static_cast<const MeshCollider*>(col)->meshVersion() != k.meshVersion ||
             k.convex != (c.owner && !c.owner->rb->isKinematic);
  }
  return false;
}

}  // namespace

// Only registers the collider. Its owner, shape and any Bullet object come later, through Attach.
void PhysicsWorld::AddCollider(Collider* c) {
  if (c->state_) return;
  ++registryVersion_;
  c->transform()->SetWatched(true);
  auto s = std::make_unique<ColliderState>();
  s->collider = c;
  s->t = c->transform();
  // The id identifies the collider in pair keys and in ignored_, and its order decides which side
  // of a contact record is a.
  s->id = nextId_++;
  s->handle.collider = s.get();
  c->state_ = s.get();
  watched_[s->t].colliders.push_back(s.get());
  colliders_.push_back(std::move(s));
  ownersDirty_ = true;
}

void PhysicsWorld::Unwatch(Transform* t, BodyState* body, ColliderState* collider) {
  auto it = watched_.find(t);
  if (it == watched_.end()) return;
  // The body slot is cleared only if it still holds this body, so a different one registered on
  // the same transform stays. The entry goes once neither a body nor a collider uses it.
  if (body && it->second.body == body) it->second.body = nullptr;
  if (collider) EraseValue(it->second.colliders, collider);
  if (!it->second.body && it->second.colliders.empty()) watched_.erase(it);
}

void PhysicsWorld::RemoveCollider(Collider* c, bool events) {
  ColliderState* s = c->state_;
  if (!s) return;
  ++registryVersion_;
  // Comes first, because Exit callbacks still need the collider's state to be in place.
  DropPairsOf(s, events);
  s = c->state_;  // an Exit callback may have removed it already
  if (!s) return;
  Detach(*s);
  RemoveStandalone(*s);
  for (auto it = ignored_.begin(); it != ignored_.end();) {
    // An ignored pair packs two ids into 64 bits, one in each half. The entry for 3 and 7 goes
    // when either collider leaves.
    if ((*it >> 32) == s->id || (*it & 0xffffffffu) == s->id) it = ignored_.erase(it);
    else ++it;
  }
  c->state_ = nullptr;
  Unwatch(s->t, nullptr, s);
  for (auto it = colliders_.begin(); it != colliders_.end(); ++it)
    if (it->get() == s) {
      // The owner's compound may still point at the shape until it is rebuilt.
      retiredColliders_.push_back(std::move(*it));
      colliders_.erase(it);
      break;
    }
}

// The nearest Rigidbody wins, starting at the collider's own object and walking up. One that is
// unregistered, inactive or about to be destroyed is passed over, and the search goes on to its
// ancestors.
Rigidbody* PhysicsWorld::OwnerOf(const Collider* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (rb->state_ && rb->isActiveAndEnabled() && !rb->IsDestroyPending()) return rb;
  return nullptr;
}

void PhysicsWorld::ResolveOwner(ColliderState& c) {
  c.ownerDirty = false;
  Rigidbody* rb = OwnerOf(c.collider);
  BodyState* owner = rb ? rb->state_ : nullptr;
  // The attached flag tells "known to have no body" from "not placed yet"; in both cases the owner
  // is null.
  if (c.attached && owner == c.owner) return;
  Attach(c, owner);
}

void PhysicsWorld::Detach(ColliderState& c) {
  if (BodyState* o = c.owner) {
    EraseValue(o->colliders, &c);
    EraseValue(o->triggers, &c);
    // The body's material pointer may point into this collider's state, so it is cleared before it
    // can dangle.
    if (o->handle.material == &c.material) o->handle.material = nullptr;
    // The old owner's shape still contains this collider until the body is rebuilt.
    o->dirty = true;
  }
  c.owner = nullptr;
}

// Moves a collider to a body, or to static geometry when owner is null. Detach must run while
// c.owner is still the old body, and the new owner is set before UpdateShape because a mesh's form
// depends on it.
void PhysicsWorld::Attach(ColliderState& c, BodyState* owner) {
  Detach(c);
  RemoveStandalone(c);
  c.owner = owner;
  c.attached = true;
  UpdateShape(c);
  if (owner) {
    if (c.collider->isTrigger) owner->triggers.push_back(&c);
    else owner->colliders.push_back(&c);
    owner->dirty = true;
  }
  // A solid collider on a body lives inside that body's shape. Only static geometry and triggers
  // get a collision object of their own.
  if (!owner || c.collider->isTrigger) PlaceStandalone(c);
}

void PhysicsWorld::PlaceStandalone(ColliderState& c) {
  if (!c.shape) return;
  const bool trigger = c.collider->isTrigger;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(&c.handle);
  }
  c.object->setCollisionShape(c.shape.get());
  int flags = 0;
  // Bullet still finds contacts for such an object but doesn't push anything away.
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // A trigger on a body counts as kinematic because it travels with the body; without an owner the
  // object is static.
  flags |= c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  c.material = c.collider->material;
  c.object->setFriction(c.material.dynamicFriction);
  c.object->setRestitution(c.material.bounciness);
  c.handle.kind = trigger ? Handle::Trigger : Handle::Static;
  c.handle.body = c.owner;
  c.handle.collider = &c;
  c.handle.layer = c.collider->gameObject()->layer();
  c.handle.dynamic = c.owner && !c.owner->rb->isKinematic;
  c.handle.material = &c.material;
  // A newly registered owner may have no Bullet body yet. The component's own world pose serves
  // until RebuildBody places the trigger.
  if (c.owner && c.owner->body) {
    c.object->setWorldTransform(c.owner->body->getWorldTransform() * c.local);
  } else {
    Vector3 p;
    Quaternion q;
    ColliderWorldPose(c.collider, p, q);
    c.object->setWorldTransform(ToBt(p, q));
  }
  if (!c.inWorld) {
    world_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.inWorld = true;
  }
  // Static geometry rests; volumes that ride on bodies keep their bounds updated every step.
  c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  // Must follow the new pose and shape, or queries before the next step would use old bounds.
  world_->updateSingleAabb(c.object.get());
  c.version = c.collider->transform()->version();
  WakeAround(c.object.get());
}

// Only leaves the world; c.object is kept so that PlaceStandalone can use it again.
void PhysicsWorld::RemoveStandalone(ColliderState& c) {
  if (c.inWorld) {
    world_->removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
}

// A sleeping body doesn't notice that its support has changed, so everything near the object's
// bounds is woken.
void PhysicsWorld::WakeAround(const btCollisionObject* obj) {
  btVector3 mn, mx;
  obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
  WakeCallback cb;
  broadphase_->aabbTest(mn, mx, cb);
}

// Needs c.object, which holds for its caller because it checks inWorld first. Waking happens at
// both places: bodies at the old one may have lost support, those at the new one may now be hit.
void PhysicsWorld::SyncStatic(ColliderState& c) {
  Vector3 p;
  Quaternion q;
  ColliderWorldPose(c.collider, p, q);
  WakeAround(c.object.get());  // what rested against the old place
  c.object->setWorldTransform(ToBt(p, q));
  world_->updateSingleAabb(c.object.get());
  WakeAround(c.object.get());
}

// Every collider before the bodies' sync: owner changes (reparenting, trigger switches), new
// shapes, materials, moves relative to the body, moved static geometry and layers.
void PhysicsWorld::SyncColliders() {
  if (ownersDirty_) {
    // Cleared before the loop, so a change flagged while it runs is kept for the next sync.
    ownersDirty_ = false;
    for (auto& c : colliders_)
      if (c->ownerDirty) ResolveOwner(*c);
  }
  for (auto& cp : colliders_) SyncCollider(*cp, true);
}

// One collider: owner (when re-parenting may have changed it), shape, material, pose, layer.
void PhysicsWorld::SyncCollider(ColliderState& c, bool ownersMayChange) {
  // Read once at the start and stored at the end, so every step below judges the same move.
  const uint64_t v = c.t->version();
  const bool moved = v != c.version;
  if ((moved && ownersMayChange) || c.collider->isTrigger != c.key.isTrigger) {
    // Reparenting shows up as a move; a trigger switch changes where the collider lives.
    Rigidbody* rb = OwnerOf(c.collider);
    BodyState* owner = rb ? rb->state_ : nullptr;
    if (owner != c.owner || c.collider->isTrigger != c.key.isTrigger || !c.attached) {
      c.hasKey = false;
      Attach(c, owner);
    }
  }
  // A move is enough to ask for a new shape, since a scale change shows up only as a move.
  const bool reshaped = (moved || FieldsChanged(c)) && UpdateShape(c);
  if (!(c.material == c.collider->material)) {
    c.material = c.collider->material;
    if (c.object) {
      c.object->setFriction(c.material.dynamicFriction);
      c.object->setRestitution(c.material.bounciness);
    }
    // A body has a single friction and bounciness, taken from the one collider its handle points
    // at. Changes to its other colliders' materials don't reach it.
    if (c.owner && c.owner->body && c.owner->handle.material == &c.material) {
      c.owner->body->setFriction(c.material.dynamicFriction);
      c.owner->body->setRestitution(c.material.bounciness);
    }
  }
  if (c.owner && !c.collider->isTrigger) {
    if (reshaped) c.owner->dirty = true;
    // A collider on the body's own object moves along with it, so only those on other objects can
    // shift relative to the body.
    if (moved && !c.owner->dirty && c.collider->gameObject() != c.owner->rb->gameObject()) {
      // A child collider moved relative to its body.
      if (c.owner->compound) {
        Vector3 p;
        Quaternion q;
        ColliderWorldPose(c.collider, p, q);
        // The world pose is expressed in the body's frame: an unrotated body frame at (10, 0, 0)
        // and a collider at (12, 1, 0) give (2, 1, 0).
        btTransform local = BodyFrame(*c.owner).inverse() * ToBt(p, q);
        // Small differences are ignored, because a child's version also changes when it is merely
        // carried along. The dot product's absolute value is used since q and -q are the same
        // rotation: -1 still counts as equal.
        if (!(local.getOrigin() - c.local.getOrigin()).fuzzyZero() ||
            std::fabs(std::fabs(local.getRotation().dot(c.local.getRotation())) - 1.0f) > 1e-6f) {
          c.local = local;
          for (int i = 0; i < c.owner->compound->getNumChildShapes(); ++i)
            if (c.owner->compound->getChildShape(i) == c.shape.get()) {
              c.owner->compound->updateChildTransform(i, local, true);  // inertia kept: small animated parts
              // The body's bounds grow with it now, so queries before the next step find the part.
              if (c.owner->body && c.owner->inWorld) world_->updateSingleAabb(c.owner->body.get());
              break;
            }
        }
      } else {
        // Without a compound there is no child transform to update, so the body's shape is
        // assembled again.
        c.owner->dirty = true;
      }
    }
  } else if (c.owner && c.collider->isTrigger) {
    if (reshaped) {
      RemoveStandalone(c);
      PlaceStandalone(c);
    }
    if (moved && c.collider->gameObject() != c.owner->rb->gameObject()) {
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(c.collider, p, q);
      // Only the offset is renewed here. SyncBodyState, which runs after the colliders, moves the
      // trigger's object with it.
      c.local = BodyFrame(*c.owner).inverse() * ToBt(p, q);
    }
  } else if (reshaped) {
    // Leaving the world and entering it again makes Bullet drop contacts computed with the old
    // shape.
    if (c.object) {
      RemoveStandalone(c);
    }
    PlaceStandalone(c);
  } else if (moved && c.inWorld) {
    SyncStatic(c);
  }
  c.version = v;
  if (c.inWorld && c.handle.layer != c.collider->gameObject()->layer()) {
    c.handle.layer = c.collider->gameObject()->layer();
    world_->refreshBroadphaseProxy(c.object.get());
  }
}

}  // namespace engine::physics_detail
