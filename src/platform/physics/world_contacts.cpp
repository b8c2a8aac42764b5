// Contacts and events: which pairs of colliders touch after each step (from Bullet's manifolds),
// and the Enter/Stay/Exit calls to the components on either side, also when a side goes away.
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

namespace {

// Components of ours that never react to contacts; skipping them saves building reports.
bool IsPhysicsPart(const Component* c) {
  // Addresses, not names: every type lives in this one binary, and name compares cost a strcmp.
  const std::type_info* t = &typeid(*c);
  // The match is on the exact type, so a class derived from one of these still counts as a
  // receiver.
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
  // The answer is kept until the world's structure version changes, which spares a walk over the
  // components for each touching pair in each step.
  const uint64_t stamp = World::Get().structureVersion();
  if (s->receiverStamp == stamp) return s->receivers;
  bool any = false;
  // The first round looks at the collider's object, the second at its body's object, skipped when
  // there is no body or both are the same.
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

// One side of a report, held safely across callbacks that may destroy things.
struct Side {
  // Raw pointers are paired with life tokens: an expired token means the object is gone, and the
  // pointer must not be followed.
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
    // The velocity is copied, so the report can be built later without the body state. A side
    // without a body keeps zero.
    out.vel = s->owner->preVelocity;
  }
  return out;
}

using Phase = PhysicsWorld::Phase;

// Calls one side's components, first on the collider's object and then on its body's object if
// that is another one. Contact normals are multiplied by sign, so the two sides get opposite
// directions.
void DeliverSide(const Side& self, const Side& other, const std::vector<RawContact>& contacts, float sign,
                 bool trigger, Phase phase) {
  if (!self.alive() || !other.alive()) return;
  GameObject* objs[2] = {self.col->gameObject(), nullptr};
  if (Rigidbody* rb = self.body(); rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
  // Reports are reused step after step (no allocation); one per nesting level, because a
  // callback may cause more events before it returns.
  static std::vector<std::unique_ptr<Collision>> pool;
  static size_t depth = 0;
  // Reports sit behind pointers, so a nested call that grows the pool doesn't move the one still
  // in use by the outer call.
  if (pool.size() <= depth) pool.push_back(std::make_unique<Collision>());
  Collision& report = *pool[depth];
  // Lowers the depth on every way out, including the early return when a side dies in the middle
  // of delivery.
  struct DepthGuard {
    size_t& d;
    ~DepthGuard() { --d; }
  } guard{++depth};
  report.contacts.clear();
  report.impulse = Vector3(0.0f);
  // The report is filled when the first component needs it, then shared by the rest. Trigger
  // events never need one.
  bool built = false;
  for (GameObject* go : objs) {
    if (!go) continue;
    std::weak_ptr<LifeToken> goToken = go->lifeToken();
    // Callbacks may add or remove components or destroy the object, so the token and the size are
    // read again on each round instead of holding an iterator.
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
        // The other side's velocity as seen from this one: self at (3, 0, 0) and other at (1, 0,
        // 0) give (-2, 0, 0).
        report.relativeVelocity = other.vel - self.vel;
        for (const RawContact& rc : contacts) {
          ContactPoint p;
          p.point = rc.point;
          p.normal = rc.normal * sign;
          p.separation = rc.separation;
          p.thisCollider = self.col;
          p.otherCollider = other.col;
          report.contacts.push_back(p);
          // Two contacts with normal (0, 1, 0) and impulses 2 and 3 add up to (0, 5, 0) for one
          // side and (0, -5, 0) for the other.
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

void PhysicsWorld::OnSceneUnloading(Scene* scene) {
  // The whole scene goes at once: nobody in it is told about contacts ending.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairRecord& r = it->second;
    // The dead flag is tested first, because a dead record's colliders may no longer exist.
    const bool inScene = r.dead || r.a->collider->gameObject()->scene() == scene ||
                         r.b->collider->gameObject()->scene() == scene;
    // During dispatch, records may still be in use by DispatchEvents, so they are only marked dead
    // and erased at its end.
    if (inScene && !dispatching_) {
      it = pairs_.erase(it);
    } else {
      if (inScene) r.dead = true;
      ++it;
    }
  }
}

void PhysicsWorld::CollectContacts() {
  // A new stamp marks the records touched in this step. Those left with an older one are the pairs
  // that have separated.
  ++stamp_;
  touched_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // Bullet keeps a manifold for objects whose bounds overlap, even with no contact point between
    // them.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool c0Compound = o0->getCollisionShape()->isCompound();
    const bool c1Compound = o1->getCollisionShape()->isCompound();
    // A body without a compound has one collider for all its points, so it is looked up once. For
    // a compound, the point's index tells which child was hit.
    ColliderState* fixed0 = c0Compound ? nullptr : ResolveCollider(o0, -1);
    ColliderState* fixed1 = c1Compound ? nullptr : ResolveCollider(o1, -1);
    PairRecord* last = nullptr;
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderState* c0 = c0Compound ? ResolveCollider(o0, pt.m_index0) : fixed0;
      ColliderState* c1 = c1Compound ? ResolveCollider(o1, pt.m_index1) : fixed1;
      if (!c0 || !c1 || c0 == c1) continue;
      // Neighbouring points often belong to the same pair, so the last record is tried before the
      // map lookup.
      PairRecord* r = last;
      if (!r || !((r->a == c0 && r->b == c1) || (r->a == c1 && r->b == c0))) {
        auto [it, inserted] = pairs_.try_emplace(PairKey(c0->id, c1->id));
        r = &it->second;
        if (inserted) {
          // The lower id is always a, whichever order Bullet reports: ids 9 and 4 give a = 4 and b
          // = 9. Several manifolds for one pair thus share a record.
          r->a = c0->id < c1->id ? c0 : c1;
          r->b = c0->id < c1->id ? c1 : c0;
          r->trigger = c0->collider->isTrigger || c1->collider->isTrigger;
          r->fresh = true;
        }
        // The first point of this step clears the old contacts and queues the record once; later
        // points only add to it.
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
      // Turned where needed so that the normal points toward a. DeliverPair passes sign 1 for a
      // and -1 for b, so each side sees a normal pointing toward itself.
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
    // Cleared even if nobody listens, so a component added later to a touching pair gets Stay and
    // not a late Enter.
    r->fresh = false;
    if (!r->listened || r->contacts.empty()) continue;
    // Both sides are captured before any callback runs, since the first one may destroy either
    // collider.
    const Side a = MakeSide(r->a), b = MakeSide(r->b);
    // Records are only marked dead during delivery, never erased, so the contacts stay put.
    DeliverPair(a, b, r->contacts, r->trigger, phase);
  }
  // Pairs that no longer touch.
  struct ExitInfo {
    Side a, b;
    bool trigger;
  };
  // Ended pairs are gathered before any is reported, because a callback can change pairs_ while it
  // is being walked.
  std::vector<ExitInfo> exits;
  for (auto& [key, r] : pairs_)
    if (!r.dead && r.stamp != stamp_) {
      r.dead = true;
      // A pair still marked fresh never had its Enter phase, so it gets no Exit either.
      if (!r.fresh) exits.push_back({MakeSide(r.a), MakeSide(r.b), r.trigger});
    }
  static const std::vector<RawContact> kNone;
  for (ExitInfo& e : exits) DeliverPair(e.a, e.b, kNone, e.trigger, Phase::Exit);
  dispatching_ = false;
  // With delivery over, nothing holds on to the records, and the dead ones can be erased.
  for (auto it = pairs_.begin(); it != pairs_.end();)
    if (it->second.dead) it = pairs_.erase(it);
    else ++it;
}

// Ends every pair of a collider that is going away. The loop finishes with pairs_ before the first
// Exit call, and a callback may remove further colliders, which is why RemoveCollider reads the
// state again afterwards.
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

// Sends the record as it is, without looking at dead, fresh or listened. Both colliders must still
// be registered, since MakeSide reads them.
void PhysicsWorld::Deliver(const PairRecord& rec, Phase phase) {
  DeliverPair(MakeSide(rec.a), MakeSide(rec.b), rec.contacts, rec.trigger, phase);
}

}  // namespace engine::physics_detail
