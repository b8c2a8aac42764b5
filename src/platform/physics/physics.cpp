/*
 * Answers ray and sphere queries against the Bullet world and passes settings such as gravity and
 * ignored pairs on to PhysicsWorld. A query turns its layer mask and trigger choice into a
 * QueryFilter, brings moved objects up to date with SyncForQuery, then runs a Bullet test whose
 * callback asks the filter about an object before its shape is tested. The callbacks get from
 * Bullet objects back to colliders through ResolveCollider, since one compound object can stand
 * for several. The sync has to come before the test, or the query would see old poses.
 */
#include "platform/physics/physics.h"

#include <cmath>
#include <unordered_map>

#include "platform/core/global_reset.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

using physics_detail::ColliderState;
using physics_detail::FromBt;
using physics_detail::Handle;
using physics_detail::PhysicsWorld;
using physics_detail::ResolveCollider;
using physics_detail::ToBt;

namespace {

struct QueryFilter {
  int mask = Physics::DefaultRaycastLayers;
  bool triggers = false;
  // An object without a Handle is refused, as is a layer outside 0 to 31, which has no bit in the
  // mask. With the default mask, ~(1 << 2), layer 2 gives 4 & ~4 = 0 and is skipped, while layer 3
  // gives 8 and passes.
  bool Accept(const btCollisionObject* o) const {
    auto* h = static_cast<const Handle*>(o->getUserPointer());
    if (!h) return false;
    if (h->kind == Handle::Trigger && !triggers) return false;
    return h->layer >= 0 && h->layer < 32 && (mask & (1 << h->layer)) != 0;
  }
};

QueryFilter MakeFilter(QueryMask mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.mask = mask.value;
  f.triggers = q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
  return f;
}

// For a compound shape Bullet puts the child's index in m_triangleIndex; for a plain mesh the same
// field is a triangle number, so the compound check keeps that from being taken for a child. -1
// means there is no child to pick.
int ChildIndexOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  if (!info || !o->getCollisionShape()->isCompound()) return -1;
  return info->m_triangleIndex;
}

RaycastHit MakeHit(ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
  RaycastHit hit;
  hit.point = FromBt(point);
  hit.normal = Normalized(FromBt(normal));
  hit.distance = distance;
  hit.collider = c->collider;
  hit.rigidbody = c->owner ? c->owner->rb : nullptr;
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->collider->transform();
  return hit;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  ColliderState* hitCollider = nullptr;
  ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = ResolveCollider(r.m_collisionObject, ChildIndexOf(r.m_collisionObject, r.m_localShapeInfo));
    // Returning the unchanged fraction leaves the ray's reach as it was, so an object that
    // resolves to no collider cannot hide one behind it.
    if (!c) return m_closestHitFraction;
    // Bullet reports no hit farther than the closest so far, so the last collider stored here
    // belongs to the final fraction.
    hitCollider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct AllRay : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  struct Entry {
    float fraction;
    btVector3 normal;
  };
  // In the order Bullet reports them (deterministic for the same world), one entry per collider.
  std::vector<std::pair<ColliderState*, Entry>> hits;
  // Maps a collider to its slot in hits; results are read from hits, so this map's unspecified
  // iteration order never shows.
  std::unordered_map<ColliderState*, size_t> index;
  AllRay(const btVector3& a, const btVector3& b, QueryFilter f) : filter(f), from(a), to(b) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = ResolveCollider(r.m_collisionObject, ChildIndexOf(r.m_collisionObject, r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const Entry e{static_cast<float>(r.m_hitFraction), n};
    auto it = index.find(c);
    if (it == index.end()) {
      index.emplace(c, hits.size());
      hits.emplace_back(c, e);
    } else if (r.m_hitFraction < hits[it->second].second.fraction) {
      // One collider can be hit several times, for example on different triangles; the nearest hit
      // wins: 0.6 then 0.3 keeps 0.3, in the slot first given.
      hits[it->second].second = e;
    }
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

struct SphereProbe : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe;
  bool stopAtFirst;
  std::vector<ColliderState*> found;
  SphereProbe(QueryFilter f, const btCollisionObject* p, bool first) : filter(f), probe(p), stopAtFirst(first) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    // One find is enough for a yes-or-no query, so the remaining candidates are turned away before
    // the costlier shape test.
    if (stopAtFirst && !found.empty()) return false;
    return filter.Accept(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet may also report points that are near but still apart; a positive distance is a gap,
    // so more than 0.00001 is no touch.
    if (cp.getDistance() > 1e-5f) return 0;
    // The pair can arrive in either order, so the side that is not the probe is found by comparing
    // pointers.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = firstIsProbe ? index1 : index0;
    ColliderState* c = ResolveCollider(other, other->getCollisionShape()->isCompound() ? index : -1);
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
             float& length) {
  const Vector3 dir = Normalized(direction);
  // The distance test is written as a negation so that NaN is refused along with zero and negative
  // values. A unit direction has length 1, so 0.5 tells it from one that had no length to
  // normalise.
  if (glm::length(dir) < 0.5f || !(maxDistance > 0.0f)) return false;
  // An infinite distance would give an end point that is not finite: infinity and 250000 both
  // become 100000, and 30 stays 30.
  length = std::isfinite(maxDistance) ? std::min(maxDistance, Physics::kMaxRayDistance) : Physics::kMaxRayDistance;
  from = ToBt(origin);
  to = ToBt(origin + dir * length);
  return true;
}

std::vector<ColliderState*> Overlap(const Vector3& position, float radius, QueryFilter f, bool first) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.SyncForQuery();
  // Declared before the probe, which keeps only a pointer to it. A radius of 0 or less becomes
  // 0.0001, close to a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  SphereProbe cb(f, &probe, first);
  w.world()->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().SetGravity(g); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      QueryMask layerMask, QueryTriggerInteraction triggers) {
  btVector3 from, to;
  float length = 0.0f;
  if (!RayEnds(origin, direction, maxDistance, from, to, length)) return false;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.SyncForQuery();
  ClosestRay cb(from, to, MakeFilter(layerMask, triggers));
  w.world()->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return false;
  // The fraction runs along the clamped ray, so it is multiplied by length and not maxDistance:
  // 0.25 of an infinite request is 25000.
  hit = MakeHit(cb.hitCollider, cb.m_hitPointWorld, cb.m_hitNormalWorld, static_cast<float>(cb.m_closestHitFraction) * length);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, QueryMask layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            QueryMask layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  btVector3 from, to;
  float length = 0.0f;
  if (!RayEnds(origin, direction, maxDistance, from, to, length)) return out;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.SyncForQuery();
  AllRay cb(from, to, MakeFilter(layerMask, triggers));
  w.world()->rayTest(from, to, cb);
  out.reserve(cb.hits.size());
  for (auto& [c, e] : cb.hits) out.push_back(MakeHit(c, from.lerp(to, e.fraction), e.normal, e.fraction * length));
  return out;
}

bool Physics::CheckSphere(const Vector3& position, float radius, QueryMask layerMask, QueryTriggerInteraction triggers) {
  return !Overlap(position, radius, MakeFilter(layerMask, triggers), true).empty();
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, QueryMask layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  for (ColliderState* c : Overlap(position, radius, MakeFilter(layerMask, triggers), false)) out.push_back(c->collider);
  return out;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { PhysicsWorld::Get().SetIgnore(a, b, ignore); }

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return PhysicsWorld::Get().IsIgnored(a, b); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
  // Leaves early when the matrix already has this value, since the refresh below goes through
  // every collision object in the world.
  if (Layers::Collides(layerA, layerB) == !ignore) return;
  Layers::SetCollides(layerA, layerB, !ignore);
  // Pairs formed under the old matrix stay until refreshed, and the pair filter reads the matrix,
  // so this has to follow SetCollides.
  PhysicsWorld::Get().RefreshAllPairs();
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) { return !Layers::Collides(layerA, layerB); }

void Physics::SyncTransforms() { PhysicsWorld::Get().SyncIn(); }

SB_GLOBAL_RESET(Physics) {
  // Going through SetGravity also updates existing bodies that use gravity and wakes the
  // non-kinematic ones.
  Physics::SetGravity(Vector3(0.0f, -9.81f, 0.0f));
  Physics::queriesHitTriggers = false;
}

}  // namespace engine
