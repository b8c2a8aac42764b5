// The physics world itself: the Bullet world's creation and its hooks into the frame, gravity,
// and which pairs of Bullet objects are tested at all (layers, ignored pairs, static rules), with
// the friction and bounce of a touching pair.
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/detail/world_state.h"

namespace engine::physics_detail {

namespace {

bool g_exists = false;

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

}  // namespace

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
  {
    // On a step where anything moved, the broadphase checks every pair it keeps for bounds that
    // no longer overlap (Bullet's default is a tenth of them, at least one, in turn). A pair left
    // behind keeps its last contact points, and a point that a move made look deeper is never
    // refreshed away: a body teleported out of two triggers at once would stay inside one of them
    // for good, and a trap would never see it come in again. The check is one bounds test a pair.
    auto dbvt = std::make_unique<btDbvtBroadphase>();
    dbvt->m_cupdates = 100;
    broadphase_ = std::move(dbvt);
  }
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

// Out of line, where the Bullet classes are complete (the world itself is never destroyed).
PhysicsWorld::~PhysicsWorld() = default;

int PhysicsWorld::objectCount() const { return world_ ? world_->getNumCollisionObjects() : 0; }
int PhysicsWorld::constraintCount() const { return world_ ? world_->getNumConstraints() : 0; }

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->body && b->gravity) {
      b->body->setGravity(ToBt(g));
      if (!b->kinematic) b->body->activate(true);
    }
}

// Pairs of colliders kept apart by Physics::IgnoreCollision (keyed on collider ids); the filter
// above asks IgnoredObjects for every new pair of Bullet objects.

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

}  // namespace engine::physics_detail
