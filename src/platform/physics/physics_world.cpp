#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"

namespace engine::physics_detail {

namespace {

bool g_exists = false;

Handle* HandleOf(const btCollisionObject* o) { return o ? static_cast<Handle*>(o->getUserPointer()) : nullptr; }

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  Handle* ha = HandleOf(a);
  Handle* hb = HandleOf(b);
  if (!ha || !hb || !ha->material || !hb->material) return a->getFriction() * b->getFriction();
  return PhysicMaterial::Combine(ha->material->dynamicFriction, hb->material->dynamicFriction,
                                 ha->material->frictionCombine, hb->material->frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  Handle* ha = HandleOf(a);
  Handle* hb = HandleOf(b);
  if (!ha || !hb || !ha->material || !hb->material) return a->getRestitution() * b->getRestitution();
  return PhysicMaterial::Combine(ha->material->bounciness, hb->material->bounciness, ha->material->bounceCombine,
                                 hb->material->bounceCombine);
}

// Decides which pairs of Bullet objects are tested at all: layers, ignored pairs, and the rule
// that static geometry (and kinematic bodies) only meet triggers and dynamic bodies.
struct Filter : btOverlapFilterCallback {
  PhysicsWorld* w = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    Handle* h0 = HandleOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    Handle* h1 = HandleOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!h0 || !h1)
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    if (h0->body && h0->body == h1->body) return false;
    if (!h0->dynamic && !h1->dynamic) {
      const bool trigger = h0->kind == Handle::Trigger || h1->kind == Handle::Trigger;
      if (!trigger || (!h0->body && !h1->body)) return false;
    }
    if (!Layers::Collides(h0->layer, h1->layer)) return false;
    return !w->IgnoredObjects(h0, h1);
  }
};

// Components of ours that never react to contacts; skipping them saves building reports.
bool IsPhysicsPart(const Component* c) {
  // Addresses, not names: every type lives in this one binary, and name compares cost a strcmp.
  const std::type_info* t = &typeid(*c);
  static const std::type_info* const parts[] = {&typeid(Transform),       &typeid(Rigidbody),      &typeid(BoxCollider),
                                                &typeid(SphereCollider),  &typeid(CapsuleCollider), &typeid(MeshCollider),
                                                &typeid(CharacterJoint),  &typeid(HingeJoint),     &typeid(FixedJoint),
                                                &typeid(SpringJoint)};
  for (const std::type_info* p : parts)
    if (t == p) return true;
  return false;
}

// Whether any component of the collider's object (or of its body's object) could take a report.
bool HasReceivers(ColliderState* s) {
  const uint64_t stamp = World::Get().structureVersion();
  if (s->receiverStamp == stamp) return s->receivers;
  bool any = false;
  for (int k = 0; k < 2 && !any; ++k) {
    GameObject* go = k == 0 ? s->collider->gameObject() : (s->owner ? s->owner->rb->gameObject() : nullptr);
    if (!go || (k == 1 && go == s->collider->gameObject())) continue;
    for (auto& c : go->components())
      if (!IsPhysicsPart(c.get())) {
        any = true;
        break;
      }
  }
  s->receiverStamp = stamp;
  s->receivers = any;
  return any;
}

Vector3 AbsV(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

int LockMaskOf(const Rigidbody& rb) {
  return rb.constraints | (rb.freezeRotation ? RigidbodyConstraints::FreezeRotation : 0);
}

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    if (btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject)))
      if (!rb->isStaticOrKinematicObject()) rb->activate(true);
    return true;
  }
};

// One side of a report, held safely across callbacks that may destroy things.
struct Side {
  Collider* col = nullptr;
  std::weak_ptr<LifeToken> token;
  Rigidbody* rb = nullptr;
  std::weak_ptr<LifeToken> rbToken;
  Vector3 vel{0.0f};
  bool alive() const { return col && !token.expired(); }
  Rigidbody* body() const { return (rb && !rbToken.expired()) ? rb : nullptr; }
};

Side MakeSide(ColliderState* s) {
  Side out;
  out.col = s->collider;
  out.token = s->collider->lifeToken();
  if (s->owner) {
    out.rb = s->owner->rb;
    out.rbToken = s->owner->rb->lifeToken();
    out.vel = s->owner->preVelocity;
  }
  return out;
}

using Phase = PhysicsWorld::Phase;

void DeliverSide(const Side& self, const Side& other, const std::vector<RawContact>& contacts, float sign,
                 bool trigger, Phase phase) {
  if (!self.alive() || !other.alive()) return;
  GameObject* objs[2] = {self.col->gameObject(), nullptr};
  if (Rigidbody* rb = self.body(); rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
  // Reports are reused step after step (no allocation); one per nesting level, because a
  // callback may cause more events before it returns.
  static std::vector<std::unique_ptr<Collision>> pool;
  static size_t depth = 0;
  if (pool.size() <= depth) pool.push_back(std::make_unique<Collision>());
  Collision& report = *pool[depth];
  struct DepthGuard {
    size_t& d;
    ~DepthGuard() { --d; }
  } guard{++depth};
  report.contacts.clear();
  report.impulse = Vector3(0.0f);
  bool built = false;
  for (GameObject* go : objs) {
    if (!go) continue;
    std::weak_ptr<LifeToken> goToken = go->lifeToken();
    for (size_t i = 0; !goToken.expired() && i < go->components().size(); ++i) {
      Component* c = go->components()[i].get();
      if (!c->isActiveAndEnabled() || c->IsDestroyPending() || IsPhysicsPart(c)) continue;
      if (!self.alive() || !other.alive()) return;
      std::weak_ptr<LifeToken> cToken = c->lifeToken();
      if (trigger) {
        if (phase == Phase::Enter) c->OnTriggerEnter(other.col);
        else if (phase == Phase::Stay) c->OnTriggerStay(other.col);
        else c->OnTriggerExit(other.col);
        continue;
      }
      if (!built) {
        built = true;
        Rigidbody* orb = other.body();
        report.collider = other.col;
        report.gameObject = other.col->gameObject();
        report.rigidbody = orb;
        report.transform = orb ? orb->transform() : other.col->transform();
        report.relativeVelocity = other.vel - self.vel;
        for (const RawContact& rc : contacts) {
          ContactPoint p;
          p.point = rc.point;
          p.normal = rc.normal * sign;
          p.separation = rc.separation;
          p.thisCollider = self.col;
          p.otherCollider = other.col;
          report.contacts.push_back(p);
          report.impulse += p.normal * rc.impulse;
        }
      }
      if (phase == Phase::Enter) c->OnCollisionEnter(report);
      else if (phase == Phase::Stay) c->OnCollisionStay(report);
      else c->OnCollisionExit(report);
    }
  }
}

void DeliverPair(const Side& a, const Side& b, const std::vector<RawContact>& contacts, bool trigger, Phase phase) {
  DeliverSide(a, b, contacts, 1.0f, trigger, phase);
  DeliverSide(b, a, contacts, -1.0f, trigger, phase);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

bool PhysicsWorld::Exists() { return g_exists; }

PhysicsWorld& PhysicsWorld::Get() {
  // Never destroyed: components freed during static destruction may still unregister.
  static PhysicsWorld* world = new PhysicsWorld();
  return *world;
}

PhysicsWorld::PhysicsWorld() {
  g_exists = true;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  world_->setForceUpdateAllAabbs(false);
  auto filter = std::make_unique<Filter>();
  filter->w = this;
  filter_ = std::move(filter);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;

  World::Hooks hooks;
  hooks.beforeFixedStep = [this] {
    RestoreSimulated();
    SyncPoses();
  };
  hooks.afterFixedUpdate = [this] { Step(Time::fixedDeltaTime); };
  hooks.afterFixedSteps = [this] { ShowInterpolated(World::Get().fixedStepAlpha()); };
  World::Get().AddHooks(hooks);
  World::Get().onSceneUnloading().push_back([this](Scene* s) { OnSceneUnloading(s); });
  World::bodyVelocity = [](GameObject* go) {
    Rigidbody* rb = go ? go->GetComponent<Rigidbody>() : nullptr;
    return rb ? rb->velocity() : Vector3(0.0f);
  };
}

void PhysicsWorld::OnSceneUnloading(Scene* scene) {
  // The whole scene goes at once: nobody in it is told about contacts ending.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairRecord& r = it->second;
    const bool inScene = r.dead || r.a->collider->gameObject()->scene() == scene ||
                         r.b->collider->gameObject()->scene() == scene;
    if (inScene && !dispatching_) {
      it = pairs_.erase(it);
    } else {
      if (inScene) r.dead = true;
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->state_) return;
  ++registryVersion_;
  rb->transform()->SetWatched(true);
  auto b = std::make_unique<BodyState>();
  b->rb = rb;
  b->t = rb->transform();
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
  for (JointState* j : std::vector<JointState*>(b->joints)) {
    RemoveConstraint(*j);
    j->dirty = true;
    if (j->a == b) j->a = nullptr;
    if (j->b == b) j->b = nullptr;
  }
  b->joints.clear();
  std::vector<ColliderState*> members = b->colliders;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderState* c : members) {
    Detach(*c);
    RemoveStandalone(*c);
    c->attached = false;
    c->ownerDirty = true;
  }
  ownersDirty_ = true;
  RemoveBodyFromWorld(*b);
  rb->state_ = nullptr;
  Unwatch(b->t, b, nullptr);
  for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
    if (it->get() == b) {
      if ((*it)->body && (*it)->body->getCollisionShape()) retiredBodies_.push_back(std::move(*it));
      bodies_.erase(it);
      break;
    }
}

void PhysicsWorld::Unwatch(Transform* t, BodyState* body, ColliderState* collider) {
  auto it = watched_.find(t);
  if (it == watched_.end()) return;
  if (body && it->second.body == body) it->second.body = nullptr;
  if (collider) EraseValue(it->second.colliders, collider);
  if (!it->second.body && it->second.colliders.empty()) watched_.erase(it);
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->state_) return;
  ++registryVersion_;
  c->transform()->SetWatched(true);
  auto s = std::make_unique<ColliderState>();
  s->collider = c;
  s->t = c->transform();
  s->id = nextId_++;
  s->handle.collider = s.get();
  c->state_ = s.get();
  watched_[s->t].colliders.push_back(s.get());
  colliders_.push_back(std::move(s));
  ownersDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c, bool events) {
  ColliderState* s = c->state_;
  if (!s) return;
  ++registryVersion_;
  DropPairsOf(s, events);
  s = c->state_;  // an Exit callback may have removed it already
  if (!s) return;
  Detach(*s);
  RemoveStandalone(*s);
  for (auto it = ignored_.begin(); it != ignored_.end();) {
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

void PhysicsWorld::AddJoint(Joint* j) {
  if (j->state_) return;
  ++registryVersion_;
  auto s = std::make_unique<JointState>();
  s->joint = j;
  if (dynamic_cast<HingeJoint*>(j)) s->type = JointState::Hinge;
  else if (dynamic_cast<CharacterJoint*>(j)) s->type = JointState::Character;
  else if (dynamic_cast<SpringJoint*>(j)) s->type = JointState::Spring;
  s->signature = JointSignature(*s);
  j->state_ = s.get();
  joints_.push_back(std::move(s));
}

void PhysicsWorld::RemoveJoint(Joint* j) {
  JointState* s = j->state_;
  if (!s) return;
  ++registryVersion_;
  RemoveConstraint(*s);
  j->state_ = nullptr;
  for (auto it = joints_.begin(); it != joints_.end(); ++it)
    if (it->get() == s) {
      joints_.erase(it);
      break;
    }
}

// ---------------------------------------------------------------------------------------------
// Ownership and shapes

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
  if (c.attached && owner == c.owner) return;
  Attach(c, owner);
}

void PhysicsWorld::Detach(ColliderState& c) {
  if (BodyState* o = c.owner) {
    EraseValue(o->colliders, &c);
    EraseValue(o->triggers, &c);
    if (o->handle.material == &c.material) o->handle.material = nullptr;
    o->dirty = true;
  }
  c.owner = nullptr;
}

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
  if (!owner || c.collider->isTrigger) PlaceStandalone(c);
}

bool PhysicsWorld::UpdateShape(ColliderState& c) {
  Collider* col = c.collider;
  Transform* t = col->transform();
  ShapeKey k;
  k.kind = col->kind();
  k.center = col->center;
  k.scale = t->lossyScale();
  k.isTrigger = col->isTrigger;
  switch (k.kind) {
    case Collider::Kind::Box: k.size = static_cast<BoxCollider*>(col)->size; break;
    case Collider::Kind::Sphere: k.radius = static_cast<SphereCollider*>(col)->radius; break;
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(col);
      k.radius = cap->radius;
      k.height = cap->height;
      k.direction = std::clamp(cap->direction, 0, 2);
      break;
    }
    case Collider::Kind::Mesh:
      k.meshVersion = static_cast<MeshCollider*>(col)->meshVersion();
      k.convex = c.owner && !c.owner->rb->isKinematic;
      break;
  }
  if (c.hasKey && k == c.key) return false;
  c.hasKey = true;
  c.key = k;
  if (c.shape) retiredShapes_.push_back(std::move(c.shape));
  if (c.meshData) retiredMeshes_.push_back({std::move(c.meshData), std::move(c.meshVerts), std::move(c.meshTris)});
  c.meshVerts.clear();
  c.meshTris.clear();

  const Vector3 s = AbsV(k.scale);
  const float tiny = 1e-4f;
  switch (k.kind) {
    case Collider::Kind::Box: {
      Vector3 he = glm::max(AbsV(k.size) * s * 0.5f, Vector3(tiny));
      auto box = std::make_unique<btBoxShape>(ToBt(he));
      const float minHe = std::min(he.x, std::min(he.y, he.z));
      box->setMargin(std::min(0.04f, minHe * 0.25f));
      c.volume = 8.0f * he.x * he.y * he.z;
      c.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      const float r = std::max(std::fabs(k.radius) * std::max(s.x, std::max(s.y, s.z)), tiny);
      c.shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.18879f * r * r * r;
      break;
    }
    case Collider::Kind::Capsule: {
      const int d = k.direction;
      const float sa = s[d];
      const float sr = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float r = std::max(std::fabs(k.radius) * sr, tiny);
      const float h = std::max(std::fabs(k.height) * sa, 2.0f * r);
      const float cyl = h - 2.0f * r;
      if (d == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (d == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
      c.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mesh = static_cast<MeshCollider*>(col);
      c.volume = 0.0f;
      const size_t nv = mesh->vertices.size();
      if (nv == 0) break;
      c.meshVerts.reserve(nv * 3);
      for (const Vector3& v : mesh->vertices) {
        Vector3 p = v * k.scale;
        c.meshVerts.push_back(p.x);
        c.meshVerts.push_back(p.y);
        c.meshVerts.push_back(p.z);
      }
      if (k.convex) {
        auto hull = std::make_unique<btConvexHullShape>(c.meshVerts.data(), static_cast<int>(nv), 3 * sizeof(btScalar));
        hull->optimizeConvexHull();
        c.shape = std::move(hull);
        break;
      }
      for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        int a = mesh->triangles[i], b = mesh->triangles[i + 1], d = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || d < 0 || static_cast<size_t>(std::max(a, std::max(b, d))) >= nv) continue;  // bad data
        c.meshTris.insert(c.meshTris.end(), {a, b, d});
      }
      if (c.meshTris.empty()) break;
      c.meshData = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(c.meshTris.size() / 3), c.meshTris.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(nv), c.meshVerts.data(), 3 * static_cast<int>(sizeof(btScalar)));
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
      break;
    }
  }
  if (c.shape) c.shape->setUserPointer(&c);
  return true;
}

// World pose of a collider's shape: the object's pose with the (scaled) centre offset.
static void ColliderWorldPose(const Collider* col, Vector3& pos, Quaternion& rot) {
  Transform* t = col->transform();
  pos = t->TransformPoint(col->center);
  rot = t->rotation();
}

btTransform PhysicsWorld::BodyFrame(const BodyState& b) {
  Transform* t = b.rb->transform();
  const Quaternion r = t->rotation();
  return ToBt(t->position() + r * b.comOffset, r);
}

void PhysicsWorld::RebuildBody(BodyState& b) {
  b.dirty = false;
  orderDirty_ = true;
  Rigidbody* rb = b.rb;
  Transform* t = rb->transform();
  const bool teleported = t->version() != b.version;
  const Vector3 pos = t->position();
  const Quaternion rot = t->rotation();
  const Quaternion inv = glm::inverse(rot);

  for (ColliderState* c : b.colliders) UpdateShape(*c);
  std::vector<ColliderState*> solid;
  for (ColliderState* c : b.colliders)
    if (c->shape) solid.push_back(c);

  // Centre of mass.
  if (b.comOverride) {
    b.comOffset = t->lossyScale() * b.comLocal;
  } else if (!solid.empty()) {
    Vector3 sum(0.0f);
    float total = 0.0f;
    for (ColliderState* c : solid) {
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(c->collider, p, q);
      const float w = c->volume > 0.0f ? c->volume : 0.0f;
      sum += p * w;
      total += w;
    }
    if (total <= 0.0f) {
      sum = Vector3(0.0f);
      for (ColliderState* c : solid) {
        Vector3 p;
        Quaternion q;
        ColliderWorldPose(c->collider, p, q);
        sum += p;
      }
      total = static_cast<float>(solid.size());
    }
    b.comOffset = inv * (sum / total - pos);
  } else {
    b.comOffset = Vector3(0.0f);
  }
  const btTransform frame = ToBt(pos + rot * b.comOffset, rot);
  const btTransform frameInv = frame.inverse();

  btCollisionShape* shape = nullptr;
  if (b.compound) retiredShapes_.push_back(std::move(b.compound));
  if (solid.size() == 1 && solid[0]->collider->gameObject() == rb->gameObject() &&
      glm::length(t->lossyScale() * solid[0]->collider->center - b.comOffset) < 1e-5f) {
    shape = solid[0]->shape.get();
    solid[0]->local = btTransform::getIdentity();
  } else if (!solid.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
    for (ColliderState* c : solid) {
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(c->collider, p, q);
      c->local = frameInv * ToBt(p, q);
      b.compound->addChildShape(c->local, c->shape.get());
    }
    shape = b.compound.get();
  } else {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  for (ColliderState* c : b.triggers) {
    Vector3 p;
    Quaternion q;
    ColliderWorldPose(c->collider, p, q);
    c->local = frameInv * ToBt(p, q);
  }
  b.handle.material = solid.empty() ? nullptr : &solid[0]->material;
  for (ColliderState* c : solid) c->material = c->collider->material;

  if (b.inWorld) RemoveBodyFromWorld(b);
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.handle);
    b.body->setLinearVelocity(ToBt(b.velocity));
    b.body->setAngularVelocity(ToBt(b.angular));
  } else {
    b.body->setCollisionShape(shape);
  }
  const PhysicMaterial* m = b.handle.material;
  b.body->setFriction(m ? m->dynamicFriction : 0.6f);
  b.body->setRestitution(m ? m->bounciness : 0.0f);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  b.handle.layer = rb->gameObject()->layer();
  ApplySettings(b, true);
  AddBodyToWorld(b);
  if (!b.interpInit || teleported) ResetHistory(b);
  b.version = t->version();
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
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  for (JointState* j : b.joints) {
    RemoveConstraint(*j);
    j->dirty = true;
  }
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::ApplySettings(BodyState& b, bool force) {
  Rigidbody* rb = b.rb;
  btRigidBody* body = b.body.get();
  const bool kin = rb->isKinematic;
  const float mass = std::max(rb->mass, 1e-7f);
  if (force || kin != b.kinematic || mass != b.mass) {
    const bool readd = b.inWorld && kin != b.kinematic;
    if (readd) world_->removeRigidBody(body);
    if (!force && kin != b.kinematic) ResetHistory(b);  // no blend across the switch
    btCollisionShape* shape = body->getCollisionShape();
    if (kin) {
      body->setMassProps(0.0f, btVector3(0, 0, 0));
      body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE && !shape->isConcave())
        shape->calculateLocalInertia(mass, inertia);
      if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
      body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(mass, inertia);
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
    float d = std::max(1e-3f, static_cast<float>(std::min(ext.x(), std::min(ext.y(), ext.z()))));
    if (body->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) d = 0.0f;
    b.minExtent = d;
    const bool continuous = rb->collisionDetectionMode != CollisionDetectionMode::Discrete;
    body->setCcdMotionThreshold(d > 0.0f ? d * (continuous ? 0.25f : 0.5f) : 0.0f);
    body->setCcdSweptSphereRadius(d * 0.4f);
    b.ccdMode = rb->collisionDetectionMode;
  }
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
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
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
  world_->updateSingleAabb(c.object.get());
  c.version = c.collider->transform()->version();
  WakeAround(c.object.get());
}

void PhysicsWorld::RemoveStandalone(ColliderState& c) {
  if (c.inWorld) {
    world_->removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
}

void PhysicsWorld::WakeAround(const btCollisionObject* obj) {
  btVector3 mn, mx;
  obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
  WakeCallback cb;
  broadphase_->aabbTest(mn, mx, cb);
}

void PhysicsWorld::SyncStatic(ColliderState& c) {
  Vector3 p;
  Quaternion q;
  ColliderWorldPose(c.collider, p, q);
  WakeAround(c.object.get());  // what rested against the old place
  c.object->setWorldTransform(ToBt(p, q));
  world_->updateSingleAabb(c.object.get());
  WakeAround(c.object.get());
}

void PhysicsWorld::SetObjectPose(BodyState& b, const Vector3& pos, const Quaternion& rot, bool teleport) {
  if (!b.body) return;
  const btTransform frame = ToBt(pos + rot * b.comOffset, rot);
  b.body->setWorldTransform(frame);
  if (teleport) b.body->setInterpolationWorldTransform(frame);
  if (!b.kinematic) b.body->activate(true);
  for (ColliderState* c : b.triggers)
    if (c->object) c->object->setWorldTransform(frame * c->local);
}

void PhysicsWorld::SyncBody(BodyState& b) {
  if (!b.body || b.dirty) return;
  Transform* t = b.t;
  if (t->version() == b.version) return;
  orderDirty_ = true;  // it may have been reparented
  SetObjectPose(b, t->position(), t->rotation(), true);
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
  ResetHistory(b);
  b.version = t->version();
}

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

// ---------------------------------------------------------------------------------------------
// Transforms, fields and structure -> Bullet

// The shape fields (not the scale: a scale change shows as a move) differ from the built shape.
static bool FieldsChanged(const ColliderState& c) {
  if (!c.hasKey) return true;
  const Collider* col = c.collider;
  const ShapeKey& k = c.key;
  if (col->center != k.center || col->isTrigger != k.isTrigger) return true;
  switch (k.kind) {
    case Collider::Kind::Box: return static_cast<const BoxCollider*>(col)->size != k.size;
    case Collider::Kind::Sphere: return static_cast<const SphereCollider*>(col)->radius != k.radius;
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(col);
      return cap->radius != k.radius || cap->height != k.height || std::clamp(cap->direction, 0, 2) != k.direction;
    }
    case Collider::Kind::Mesh:
      return static_cast<const MeshCollider*>(col)->meshVersion() != k.meshVersion ||
             k.convex != (c.owner && !c.owner->rb->isKinematic);
  }
  return false;
}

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

void PhysicsWorld::SyncCollider(ColliderState& c, bool ownersMayChange) {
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
  const bool reshaped = (moved || FieldsChanged(c)) && UpdateShape(c);
  if (!(c.material == c.collider->material)) {
    c.material = c.collider->material;
    if (c.object) {
      c.object->setFriction(c.material.dynamicFriction);
      c.object->setRestitution(c.material.bounciness);
    }
    if (c.owner && c.owner->body && c.owner->handle.material == &c.material) {
      c.owner->body->setFriction(c.material.dynamicFriction);
      c.owner->body->setRestitution(c.material.bounciness);
    }
  }
  if (c.owner && !c.collider->isTrigger) {
    if (reshaped) c.owner->dirty = true;
    if (moved && !c.owner->dirty && c.collider->gameObject() != c.owner->rb->gameObject()) {
      // A child collider moved relative to its body.
      if (c.owner->compound) {
        Vector3 p;
        Quaternion q;
        ColliderWorldPose(c.collider, p, q);
        btTransform local = BodyFrame(*c.owner).inverse() * ToBt(p, q);
        if (!(local.getOrigin() - c.local.getOrigin()).fuzzyZero() ||
            std::fabs(std::fabs(local.getRotation().dot(c.local.getRotation())) - 1.0f) > 1e-6f) {
          c.local = local;
          for (int i = 0; i < c.owner->compound->getNumChildShapes(); ++i)
            if (c.owner->compound->getChildShape(i) == c.shape.get()) {
              c.owner->compound->updateChildTransform(i, local, true);
              // Inertia kept (small animated parts); the body's bounds grow with it now, so
              // queries before the next step find the part where it went.
              if (c.owner->body && c.owner->inWorld) world_->updateSingleAabb(c.owner->body.get());
              break;
            }
        }
      } else {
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
      c.local = BodyFrame(*c.owner).inverse() * ToBt(p, q);
    }
  } else if (reshaped) {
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

// One body: rebuilt when it must be, teleported when its transform moved; with `fields` also the
// Rigidbody's fields and its layer.
void PhysicsWorld::SyncBodyState(BodyState& b, bool fields) {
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
    if (b.dirty) {
      RebuildBody(b);
      return;
    }
    if (b.handle.layer != b.rb->gameObject()->layer()) {
      b.handle.layer = b.rb->gameObject()->layer();
      world_->refreshBroadphaseProxy(b.body.get());
    }
  }
  if (!b.triggers.empty()) {
    const btTransform& frame = b.body->getWorldTransform();
    for (ColliderState* c : b.triggers)
      if (c->object) c->object->setWorldTransform(frame * c->local);
  }
}

void PhysicsWorld::SyncInNow() {
  if (ownersDirty_) {
    ownersDirty_ = false;
    for (auto& c : colliders_)
      if (c->ownerDirty) ResolveOwner(*c);
  }
  for (auto& cp : colliders_) SyncCollider(*cp, true);

  if (orderDirty_) SortBodies();
  for (auto& bp : bodies_) SyncBodyState(*bp, true);

  for (auto& jp : joints_) {
    JointState& j = *jp;
    Rigidbody* connected = j.joint->connectedBody.get();
    const bool connectedChanged = connected != j.builtConnected ||
                                  (j.builtConnected && j.connectedToken.expired());
    if (j.dirty || connectedChanged || JointSignature(j) != j.signature) BuildJoint(j);
  }
  retiredShapes_.clear();
  retiredMeshes_.clear();
  retiredColliders_.clear();
  retiredBodies_.clear();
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

// ---------------------------------------------------------------------------------------------
// Interpolation
//
// The history is kept in the parent's space, so a moving parent carries the blend with it. Our
// blended writes (and putting the simulated pose back) are recorded like the step's own writes:
// every body or collider whose transform version was current before such a pass gets the new
// version after it, so only changes by someone else count as teleports.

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

// ---------------------------------------------------------------------------------------------
// The step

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
  for (auto& jp : joints_)
    if (jp->a && jp->type == JointState::Spring) ApplySpring(*jp, dt);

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
    if (write) {
      const btTransform& frame = body->getWorldTransform();
      const Quaternion rot = FromBt(frame.getRotation());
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
  // Broken joints go at the end of the frame.
  for (auto& jp : joints_) {
    JointState& j = *jp;
    if (j.constraint && !j.constraint->isEnabled()) {
      RemoveConstraint(j);
      j.joint->broken_ = true;
      engine::Destroy(j.joint);
    }
  }
  stepping_ = false;
  CollectContacts();
  DispatchEvents();
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::RemoveConstraint(JointState& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  if (j.a) EraseValue(j.a->joints, &j);
  if (j.b) EraseValue(j.b->joints, &j);
}

JointSig PhysicsWorld::JointSignature(const JointState& js) {
  JointSig s{};
  size_t n = 0;
  auto put = [&](float v) { s[n++] = v; };
  auto v3 = [&](const Vector3& v) {
    put(v.x);
    put(v.y);
    put(v.z);
  };
  const Joint& J = *js.joint;
  v3(J.anchor);
  v3(J.axis);
  put(J.autoConfigureConnectedAnchor ? 1.0f : 0.0f);
  if (!J.autoConfigureConnectedAnchor) v3(J.connectedAnchor);
  else v3(Vector3(0.0f));
  put(J.breakForce);
  put(J.breakTorque);
  put(J.enableCollision ? 1.0f : 0.0f);
  if (js.type == JointState::Hinge) {
    auto& h = static_cast<const HingeJoint&>(J);
    for (float v : {h.useLimits ? 1.0f : 0.0f, h.limits.min, h.limits.max, h.limits.bounciness, h.useMotor ? 1.0f : 0.0f,
                    h.motor.targetVelocity, h.motor.force, h.motor.freeSpin ? 1.0f : 0.0f})
      put(v);
  } else if (js.type == JointState::Character) {
    auto& c = static_cast<const CharacterJoint&>(J);
    v3(c.swingAxis);
    for (float v : {c.lowTwistLimit.limit, c.highTwistLimit.limit, c.swing1Limit.limit, c.swing2Limit.limit}) put(v);
  }
  return s;
}

void PhysicsWorld::BuildJoint(JointState& j) {
  RemoveConstraint(j);
  j.dirty = false;
  j.a = j.b = nullptr;
  Joint* J = j.joint;
  const JointSig sig = JointSignature(j);
  const bool fieldsChanged = sig != j.signature;
  j.signature = sig;
  Rigidbody* connected = J->connectedBody.get();
  if (connected != j.builtConnected) j.haveRest = false;
  if (fieldsChanged) j.haveRest = false;
  j.builtConnected = connected;
  j.connectedToken = connected ? std::weak_ptr<LifeToken>(connected->lifeToken()) : std::weak_ptr<LifeToken>();

  Rigidbody* own = J->body();
  BodyState* a = own ? own->state_ : nullptr;
  BodyState* b = connected ? connected->state_ : nullptr;
  if (!a || !a->body || !a->inWorld || a->dirty) {
    j.dirty = true;  // try again next step
    return;
  }
  if (connected && (!b || !b->body || !b->inWorld || b->dirty)) {
    if (connected->isActiveAndEnabled()) j.dirty = true;
    return;
  }
  if (b == a) return;
  j.a = a;
  j.b = b;
  a->joints.push_back(&j);
  if (b) b->joints.push_back(&j);
  if (j.type == JointState::Spring) {
    if (!j.haveRest) {
      const Vector3 wA = own->transform()->TransformPoint(J->anchor);
      if (J->autoConfigureConnectedAnchor) J->connectedAnchor = b ? connected->transform()->InverseTransformPoint(wA) : wA;
      j.haveRest = true;
    }
    return;
  }

  Transform* ta = own->transform();
  const Vector3 wAnchor = ta->TransformPoint(J->anchor);
  Vector3 axis = Normalized(ta->TransformDirection(J->axis));
  if (glm::length(axis) < 0.5f) axis = ta->TransformDirection(Vector3(1, 0, 0));
  Vector3 swing(0.0f);
  if (auto* cj = dynamic_cast<CharacterJoint*>(J)) swing = ta->TransformDirection(cj->swingAxis);
  swing = swing - axis * glm::dot(swing, axis);
  if (glm::length(swing) < 1e-4f) {
    swing = glm::cross(axis, std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
  }
  swing = glm::normalize(swing);
  // Joint frame in world space: X = axis (twist), Z = swing axis, Y completes it. The hinge
  // turns about the frame's Z, so it gets Z = axis instead.
  btMatrix3x3 basis;
  const bool hinge = dynamic_cast<HingeJoint*>(J) != nullptr;
  {
    Vector3 X = axis, Z = swing;
    if (hinge) {
      Z = axis;
      X = swing;
    }
    Vector3 Y = glm::cross(Z, X);
    basis.setValue(X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z);
  }
  const btTransform worldA(basis, ToBt(wAnchor));
  btTransform worldB;
  if (!j.haveRest) {
    Vector3 wB = wAnchor;
    if (!J->autoConfigureConnectedAnchor)
      wB = b ? connected->transform()->TransformPoint(J->connectedAnchor) : J->connectedAnchor;
    else
      J->connectedAnchor = b ? connected->transform()->InverseTransformPoint(wAnchor) : wAnchor;
    worldB = btTransform(basis, ToBt(wB));
    j.restB = b ? BodyFrame(*b).inverse() * worldB : worldB;
    j.haveRest = true;
  }
  btTransform frameA = BodyFrame(*a).inverse() * worldA;
  btTransform frameB = j.restB;
  btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();

  std::unique_ptr<btTypedConstraint> c;
  if (auto* h = dynamic_cast<HingeJoint*>(J)) {
    auto hc = std::make_unique<btHingeConstraint>(*a->body, rbB, frameA, frameB);
    if (h->useLimits)
      hc->setLimit(glm::radians(h->limits.min), glm::radians(h->limits.max), 0.9f, 0.3f,
                   1.0f - std::clamp(h->limits.bounciness, 0.0f, 1.0f) * 0.5f);
    if (h->useMotor)
      hc->enableAngularMotor(true, glm::radians(h->motor.targetVelocity), h->motor.force * Time::fixedDeltaTime);
    c = std::move(hc);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(J)) {
    // Bullet's twist range is symmetric: centre it by turning frame A about the twist axis.
    const float lo = glm::radians(cj->lowTwistLimit.limit), hi = glm::radians(cj->highTwistLimit.limit);
    const float mid = 0.5f * (lo + hi);
    btTransform twist(btQuaternion(btVector3(1, 0, 0), -mid));
    auto ct = std::make_unique<btConeTwistConstraint>(*a->body, rbB, frameA * twist, frameB);
    ct->setLimit(std::max(0.0f, glm::radians(cj->swing1Limit.limit)), std::max(0.0f, glm::radians(cj->swing2Limit.limit)),
                 std::max(0.0f, 0.5f * (hi - lo)));
    c = std::move(ct);
  } else {
    c = std::make_unique<btFixedConstraint>(*a->body, rbB, frameA, frameB);
  }
  j.frameA = frameA;
  j.frameB = frameB;
  const float limit = std::min(J->breakForce, J->breakTorque);
  if (std::isfinite(limit)) c->setBreakingImpulseThreshold(limit * Time::fixedDeltaTime);
  world_->addConstraint(c.get(), !J->enableCollision);
  if (!J->enableCollision && b) {
    // Contacts the two had before they were joined must go.
    btBroadphaseProxy* pa = a->body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->body->getBroadphaseHandle();
    if (pa && pb) world_->getPairCache()->removeOverlappingPair(pa, pb, dispatcher_.get());
  }
  j.constraint = std::move(c);
}

void PhysicsWorld::ApplySpring(JointState& j, float dt) {
  auto* S = static_cast<SpringJoint*>(j.joint);
  BodyState* a = j.a;
  BodyState* b = j.b;
  if (!a || !a->body) return;
  const Vector3 wA = S->body()->transform()->TransformPoint(S->anchor);
  const Vector3 wB = b ? b->rb->transform()->TransformPoint(S->connectedAnchor) : S->connectedAnchor;
  const Vector3 d = wB - wA;
  const float dist = glm::length(d);
  S->currentDistance_ = dist;
  const float lo = std::max(0.0f, S->minDistance);
  const float hi = std::max(lo, S->maxDistance);
  const float target = std::clamp(dist, lo, hi);
  float ext = dist - target;
  if (std::fabs(ext) <= S->tolerance || dist < 1e-6f) return;
  const Vector3 n = d / dist;
  auto pointVel = [](BodyState* s, const Vector3& p) {
    if (!s || !s->body) return Vector3(0.0f);
    const btVector3 rel = ToBt(p) - s->body->getCenterOfMassPosition();
    return FromBt(s->body->getVelocityInLocalPoint(rel));
  };
  const float relVel = glm::dot(pointVel(b, wB) - pointVel(a, wA), n);
  const Vector3 f = n * (S->spring * ext + S->damper * relVel);
  (void)dt;
  if (!a->kinematic) {
    a->body->activate(true);
    a->body->applyForce(ToBt(f), ToBt(wA) - a->body->getCenterOfMassPosition());
  }
  if (b && !b->kinematic) {
    b->body->activate(true);
    b->body->applyForce(ToBt(-f), ToBt(wB) - b->body->getCenterOfMassPosition());
  }
}

// ---------------------------------------------------------------------------------------------
// Ignored pairs

void PhysicsWorld::SetIgnore(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || !a->state_ || !b->state_ || a == b) return;
  const uint64_t key = PairKey(a->state_->id, b->state_->id);
  auto objectOf = [](ColliderState* c) -> btCollisionObject* {
    if (c->object && c->inWorld) return c->object.get();
    if (c->owner && c->owner->body && c->owner->inWorld) return c->owner->body.get();
    return nullptr;
  };
  btCollisionObject* oa = objectOf(a->state_);
  btCollisionObject* ob = objectOf(b->state_);
  if (ignore) {
    ignored_.insert(key);
    if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
      world_->getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), dispatcher_.get());
  } else if (ignored_.erase(key) && oa) {
    world_->refreshBroadphaseProxy(oa);
  }
}

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
  if (!a || !b || !a->state_ || !b->state_) return false;
  return ignored_.count(PairKey(a->state_->id, b->state_->id)) != 0;
}

bool PhysicsWorld::IgnoredObjects(const Handle* a, const Handle* b) const {
  if (ignored_.empty()) return false;
  auto ids = [](const Handle* h, uint32_t* out, int cap) {
    int n = 0;
    if (h->kind == Handle::Body) {
      for (ColliderState* c : h->body->colliders)
        if (n < cap) out[n++] = c->id;
    } else if (h->collider) {
      out[n++] = h->collider->id;
    }
    return n;
  };
  uint32_t ia[64], ib[64];
  const int na = ids(a, ia, 64), nb = ids(b, ib, 64);
  for (int i = 0; i < na; ++i)
    for (int k = 0; k < nb; ++k)
      if (ignored_.count(PairKey(ia[i], ib[k]))) return true;
  return false;
}

void PhysicsWorld::RefreshAllPairs() {
  for (int i = 0; i < world_->getNumCollisionObjects(); ++i)
    world_->refreshBroadphaseProxy(world_->getCollisionObjectArray()[i]);
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->body && b->gravity) {
      b->body->setGravity(ToBt(g));
      if (!b->kinematic) b->body->activate(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts and events

ColliderState* PhysicsWorld::ResolveCollider(const btCollisionObject* obj, int childIndex) {
  Handle* h = HandleOf(obj);
  if (!h) return nullptr;
  if (h->kind != Handle::Body) return h->collider;
  BodyState* b = h->body;
  const btCollisionShape* shape = obj->getCollisionShape();
  if (shape && shape->isCompound()) {
    auto* comp = static_cast<const btCompoundShape*>(shape);
    if (childIndex >= 0 && childIndex < comp->getNumChildShapes())
      if (auto* c = static_cast<ColliderState*>(comp->getChildShape(childIndex)->getUserPointer())) return c;
  } else if (shape) {
    if (auto* c = static_cast<ColliderState*>(shape->getUserPointer())) return c;
  }
  return b->colliders.empty() ? nullptr : b->colliders.front();
}

void PhysicsWorld::CollectContacts() {
  ++stamp_;
  touched_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool c0Compound = o0->getCollisionShape()->isCompound();
    const bool c1Compound = o1->getCollisionShape()->isCompound();
    ColliderState* fixed0 = c0Compound ? nullptr : ResolveCollider(o0, -1);
    ColliderState* fixed1 = c1Compound ? nullptr : ResolveCollider(o1, -1);
    PairRecord* last = nullptr;
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderState* c0 = c0Compound ? ResolveCollider(o0, pt.m_index0) : fixed0;
      ColliderState* c1 = c1Compound ? ResolveCollider(o1, pt.m_index1) : fixed1;
      if (!c0 || !c1 || c0 == c1) continue;
      PairRecord* r = last;
      if (!r || !((r->a == c0 && r->b == c1) || (r->a == c1 && r->b == c0))) {
        auto [it, inserted] = pairs_.try_emplace(PairKey(c0->id, c1->id));
        r = &it->second;
        if (inserted) {
          r->a = c0->id < c1->id ? c0 : c1;
          r->b = c0->id < c1->id ? c1 : c0;
          r->trigger = c0->collider->isTrigger || c1->collider->isTrigger;
          r->fresh = true;
        }
        if (r->stamp != stamp_) {
          r->stamp = stamp_;
          r->contacts.clear();
          r->listened = HasReceivers(r->a) || HasReceivers(r->b);
          touched_.push_back(r);
        }
        last = r;
      }
      if (r->dead || !r->listened) continue;  // only the fact of touching matters then
      RawContact rc;
      rc.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      const Vector3 nB = FromBt(pt.m_normalWorldOnB);  // from object 1 toward object 0
      rc.normal = (r->a == c0) ? nB : -nB;
      rc.separation = pt.getDistance();
      rc.impulse = pt.getAppliedImpulse();
      r->contacts.push_back(rc);
    }
  }
}

void PhysicsWorld::DispatchEvents() {
  dispatching_ = true;
  for (size_t i = 0; i < touched_.size(); ++i) {
    PairRecord* r = touched_[i];
    if (r->dead) continue;
    const Phase phase = r->fresh ? Phase::Enter : Phase::Stay;
    r->fresh = false;
    if (!r->listened || r->contacts.empty()) continue;
    const Side a = MakeSide(r->a), b = MakeSide(r->b);
    // Records are only marked dead during delivery, never erased, so the contacts stay put.
    DeliverPair(a, b, r->contacts, r->trigger, phase);
  }
  // Pairs that no longer touch.
  struct ExitInfo {
    Side a, b;
    bool trigger;
  };
  std::vector<ExitInfo> exits;
  for (auto& [key, r] : pairs_)
    if (!r.dead && r.stamp != stamp_) {
      r.dead = true;
      if (!r.fresh) exits.push_back({MakeSide(r.a), MakeSide(r.b), r.trigger});
    }
  static const std::vector<RawContact> kNone;
  for (ExitInfo& e : exits) DeliverPair(e.a, e.b, kNone, e.trigger, Phase::Exit);
  dispatching_ = false;
  for (auto it = pairs_.begin(); it != pairs_.end();)
    if (it->second.dead) it = pairs_.erase(it);
    else ++it;
}

void PhysicsWorld::DropPairsOf(ColliderState* c, bool deliverExit) {
  struct ExitInfo {
    Side a, b;
    bool trigger;
  };
  std::vector<ExitInfo> exits;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairRecord& r = it->second;
    if (!r.dead && (r.a == c || r.b == c)) {
      if (deliverExit && !r.fresh) exits.push_back({MakeSide(r.a), MakeSide(r.b), r.trigger});
      if (dispatching_) {
        r.dead = true;
        ++it;
      } else {
        it = pairs_.erase(it);
      }
    } else {
      ++it;
    }
  }
  static const std::vector<RawContact> kNone;
  for (ExitInfo& e : exits) DeliverPair(e.a, e.b, kNone, e.trigger, Phase::Exit);
}

void PhysicsWorld::Deliver(const PairRecord& rec, Phase phase) {
  DeliverPair(MakeSide(rec.a), MakeSide(rec.b), rec.contacts, rec.trigger, phase);
}

}  // namespace engine::physics_detail
