// N active-ragdoll enemies (the shipped grunt template) chasing the player: `EnemyStep/N` runs one
// whole game frame of 0.02 s through the engine (one fixed step with every balance rule and its
// ground queries and the controller's chase and turn, the physics step, then the frame's leg
// stepping, IK solves, health bars and delayed calls), against `EnemyStep/bullet/N`: a raw Bullet
// world with the very same bodies (shapes, masses, centres of mass, kinematic legs, foot triggers,
// joints and limits, parts that ignore each other) doing the same work in Bullet alone: the same
// ground rays and sphere tests, the same spring, push and upright couple, the same chase push and
// turning torque, the kinematic parts carried along every frame, and the legs' footfall rays. The
// player stands far enough off that no enemy comes within swinging range. The ratio at N = 50 is
// the figure in docs/perf.md.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enemies/ik_enemy.h"
#include "enemies/player_controller.h"
#include "enemies/rigid_enemy.h"
#include "flow/player_link.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "side_by_side.h"

namespace {

using namespace engine;

constexpr int kWarmupFrames = 150;  // 3 s: the drop from the rest pose has settled
constexpr int kMeasuredFrames = 300;
constexpr float kDt = 0.02f;

Vector3 Spot(int i) { return Vector3(static_cast<float>(i % 10) * 2.5f, 0.0f, static_cast<float>(i / 10) * 2.5f); }
// The player they chase: 25 m and more beyond the last row, out of reach for the whole run. Beyond
// 100 enemies the rows reach further: the player stands 37.5 m past the last, on a floor that
// reaches 10 m past the player.
Vector3 playerAt(12.0f, 1.5f, 60.0f);
float floorFar = 52.0f;  // the floor's far edge (z); its near edge is at -28
void PlaceFor(int n) {
  const float lastRow = Spot(std::max(n - 1, 0)).z;
  playerAt.z = std::max(60.0f, lastRow + 37.5f);
  floorFar = playerAt.z > 60.0f ? playerAt.z + 10.0f : 52.0f;
}
float FloorDepth() { return floorFar + 28.0f; }
float FloorMid() { return 0.5f * (floorFar - 28.0f); }

void BuildEnemies(int n) {
  World::Get().Shutdown();
  Application::SetDataPath(SB_DATA_DIR);
  std::string error;
  if (!SceneLoader::InitProjectData(error)) std::abort();
  World::Get().ResetToEmptyScene();
  Time::Reset();
  PlaceFor(n);
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Floor"},
                     {"layer", "Ground"},
                     {"transform", {{"position", {12, -0.5f, FloorMid()}}}},
                     {"components", nlohmann::json::array({{{"type", "BoxCollider"}, {"size", {80, 1, FloorDepth()}}}})}});
  for (int i = 0; i < n; ++i) {
    const Vector3 p = Spot(i);
    objects.push_back({{"template", "templates/enemy.json"},
                       {"name", "Enemy " + std::to_string(i)},
                       {"transform", {{"position", {p.x, p.y, p.z}}}}});
  }
  objects.push_back({{"name", "Player"}, {"transform", {{"position", {playerAt.x, playerAt.y, playerAt.z}}}}});
  const nlohmann::json scene = {{"objects", objects}};
  if (!SceneLoader::LoadSceneText(scene.dump(), "bench", *World::Get().activeScene(), error)) std::abort();
  // What the player's body publishes in a level; the controllers take it as their target.
  game::PlayerLink::body = GameObject::Find("Player")->transform();
}

// Touching pairs and awake bodies, so both runs can be seen to simulate the same picture.
void CountState(btDiscreteDynamicsWorld* w, benchmark::State& state) {
  int manifolds = 0, awake = 0;
  for (int i = 0; i < w->getDispatcher()->getNumManifolds(); ++i)
    manifolds += w->getDispatcher()->getManifoldByIndexInternal(i)->getNumContacts() > 0;
  for (int i = 0; i < w->getNumCollisionObjects(); ++i) {
    btCollisionObject* o = w->getCollisionObjectArray()[i];
    awake += !o->isStaticOrKinematicObject() && o->isActive() && o->hasContactResponse();
  }
  state.counters["touching"] = manifolds;
  state.counters["awake"] = awake;
}

void EnemyStepEngine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildEnemies(n);
  for (int i = 0; i < kWarmupFrames; ++i) World::Get().Frame(kDt);
  for (auto _ : state) World::Get().Frame(kDt);
  int standing = 0;
  for (game::RigidEnemy* e : FindObjectsOfType<game::RigidEnemy>()) standing += e->state == game::EnemyState::active;
  state.counters["standing"] = standing;
  CountState(physics_detail::PhysicsWorld::Get().world(), state);
  World::Get().Shutdown();
}

// ------------------------------------------------------------------ raw Bullet, the same bodies

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

struct RawEnemy {
  btRigidBody* pelvis = nullptr;
  btRigidBody* torso = nullptr;
  btRigidBody* head = nullptr;
  btVector3 rootFromCom;  // pelvis centre of mass to the root bone's origin, in the pelvis frame
  float weight = 0.0f, height = 0.0f;
  float moveSpeed = 0.0f, rotationForce = 0.0f;  // the chase's push and turning gain
  // Kinematic parts (legs, held sword) and their pose in the pelvis's frame: moved with it every
  // frame, as the game's IK moves them.
  std::vector<std::pair<btCollisionObject*, btTransform>> carried;
  std::vector<btVector3> feet, hips;  // in the pelvis's frame
};

// Trigger volumes (kinematic, no contact response) still meet the floor, as the engine's do.
struct TriggerDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return a->checkCollideWith(b) && b->checkCollideWith(a);
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

struct RawWorld {
  btDefaultCollisionConfiguration config;
  TriggerDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> triggers;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<btRigidBody*> dynamic;
  std::vector<RawEnemy> enemies;
  std::unique_ptr<btCollisionObject> floor;

  ~RawWorld() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& t : triggers) world.removeCollisionObject(t.get());
    if (floor) world.removeCollisionObject(floor.get());
  }
};

// The solid colliders that make up a body: on its object and on children without a body.
void CollectColliders(Transform* t, Rigidbody* owner, std::vector<Collider*>& out) {
  for (Collider* c : t->gameObject()->GetComponents<Collider>())
    if (!c->isTrigger) out.push_back(c);
  for (Transform* child : t->children())
    if (!child->GetComponent<Rigidbody>()) CollectColliders(child, owner, out);
}

float Volume(Collider* c, Vector3 s) {
  switch (c->kind()) {
    case Collider::Kind::Box: {
      const Vector3 v = static_cast<BoxCollider*>(c)->size * s;
      return std::abs(v.x * v.y * v.z);
    }
    case Collider::Kind::Sphere: {
      const float r = static_cast<SphereCollider*>(c)->radius * std::max(s.x, std::max(s.y, s.z));
      return 4.18879f * r * r * r;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      const float r = cap->radius, h = std::max(cap->height, 2 * r);
      return 3.14159f * r * r * (h - 2 * r) + 4.18879f * r * r * r;
    }
    default: return 0.0f;
  }
}

std::unique_ptr<btCollisionShape> ShapeOf(Collider* c, Vector3 s) {
  switch (c->kind()) {
    case Collider::Kind::Box: {
      const Vector3 half = static_cast<BoxCollider*>(c)->size * s * 0.5f;
      auto box = std::make_unique<btBoxShape>(Bt(half));
      box->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.25f));
      return box;
    }
    case Collider::Kind::Sphere:
      return std::make_unique<btSphereShape>(static_cast<SphereCollider*>(c)->radius * std::max(s.x, std::max(s.y, s.z)));
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      const float r = cap->radius, h = std::max(cap->height - 2 * r, 0.0f);
      if (cap->direction == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (cap->direction == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
    default: return nullptr;
  }
}

// Copies the built engine scene's enemies into a raw Bullet world.
std::unique_ptr<RawWorld> MirrorEnemies() {
  auto w = std::make_unique<RawWorld>();
  w->world.setGravity(btVector3(0, -9.81f, 0));
  w->world.setForceUpdateAllAabbs(false);
  auto floorShape = std::make_unique<btBoxShape>(btVector3(40, 0.5f, 0.5f * FloorDepth()));
  w->floor = std::make_unique<btCollisionObject>();
  w->floor->setCollisionShape(floorShape.get());
  w->floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(12, -0.5f, FloorMid())));
  w->floor->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  w->floor->setFriction(std::sqrt(0.6f));
  w->world.addCollisionObject(w->floor.get());
  w->shapes.push_back(std::move(floorShape));

  for (game::RigidEnemy* enemy : FindObjectsOfType<game::RigidEnemy>()) {
    std::map<Rigidbody*, btRigidBody*> raw;
    RawEnemy e;
    for (Rigidbody* rb : enemy->GetComponentsInChildren<Rigidbody>()) {
      Transform* t = rb->transform();
      std::vector<Collider*> colliders;
      CollectColliders(t, rb, colliders);
      // Centre of mass: the volume-weighted centre of the colliders, as the engine has it.
      Vector3 com(0.0f);
      float volume = 0.0f;
      for (Collider* c : colliders) {
        const float v = Volume(c, c->transform()->lossyScale());
        com += t->InverseTransformPoint(c->transform()->TransformPoint(c->center)) * v;
        volume += v;
      }
      if (volume > 0) com /= volume;
      auto compound = std::make_unique<btCompoundShape>();
      for (Collider* c : colliders) {
        auto shape = ShapeOf(c, c->transform()->lossyScale());
        if (!shape) continue;
        const Vector3 at = t->InverseTransformPoint(c->transform()->TransformPoint(c->center)) - com;
        const Quaternion rot = glm::inverse(t->rotation()) * c->transform()->rotation();
        compound->addChildShape(btTransform(Bt(rot), Bt(at)), shape.get());
        w->shapes.push_back(std::move(shape));
      }
      const float mass = rb->isKinematic ? 0.0f : rb->mass;
      btVector3 inertia(0, 0, 0);
      if (mass > 0) compound->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
      info.m_startWorldTransform = btTransform(Bt(t->rotation()), Bt(t->position() + t->rotation() * com));
      info.m_friction = std::sqrt(0.6f);
      info.m_linearSleepingThreshold = physics_detail::PhysicsWorld::kSleepLinear;
      info.m_angularSleepingThreshold = physics_detail::PhysicsWorld::kSleepAngular;
      // Drag as the engine applies it each step (v *= 1 - drag dt) is Bullet's damping per second.
      info.m_linearDamping = std::min(1.0f, rb->drag * kDt) > 0 ? 1.0f - std::pow(1.0f - std::min(1.0f, rb->drag * kDt), 1.0f / kDt) : 0.0f;
      info.m_angularDamping = std::min(1.0f, rb->angularDrag * kDt) > 0 ? 1.0f - std::pow(1.0f - std::min(1.0f, rb->angularDrag * kDt), 1.0f / kDt) : 0.0f;
      auto body = std::make_unique<btRigidBody>(info);
      if (rb->isKinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
      } else {
        w->dynamic.push_back(body.get());
      }
      w->world.addRigidBody(body.get());
      raw[rb] = body.get();
      if (t == enemy->root.get()) {
        e.pelvis = body.get();
        e.rootFromCom = Bt(-com);
      }
      if (t == enemy->torso.get()) e.torso = body.get();
      if (t == enemy->head.get()) e.head = body.get();
      w->shapes.push_back(std::move(compound));
      w->bodies.push_back(std::move(body));
    }
    // The same joints, built the way the engine builds them (frames at the anchor, twist about the axis).
    for (CharacterJoint* j : enemy->GetComponentsInChildren<CharacterJoint>()) {
      btRigidBody* a = raw[j->body()];
      btRigidBody* b = raw[j->connectedBody.get()];
      if (!a || !b) continue;
      Transform* ta = j->transform();
      const Vector3 x = Normalized(ta->TransformDirection(j->axis));
      Vector3 z = ta->TransformDirection(j->swingAxis);
      z = Normalized(z - x * glm::dot(z, x));
      const Vector3 y = glm::cross(z, x);
      btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
      const btTransform frame(basis, Bt(ta->TransformPoint(j->anchor)));
      const float lo = glm::radians(j->lowTwistLimit.limit), hi = glm::radians(j->highTwistLimit.limit);
      const btTransform frameA = a->getWorldTransform().inverse() * frame * btTransform(btQuaternion(btVector3(1, 0, 0), -0.5f * (lo + hi)));
      const btTransform frameB = b->getWorldTransform().inverse() * frame;
      auto c = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
      c->setLimit(glm::radians(j->swing1Limit.limit), glm::radians(j->swing2Limit.limit), 0.5f * (hi - lo));
      w->world.addConstraint(c.get(), true);
      w->joints.push_back(std::move(c));
    }
    // An enemy's own parts never touch each other, as in the game.
    for (auto& [rbA, a] : raw)
      for (auto& [rbB, b] : raw)
        if (a != b) a->setIgnoreCollisionCheck(b, true);
    e.weight = enemy->weight();
    e.moveSpeed = enemy->moveSpeed;
    e.rotationForce = enemy->maxRotationForce;
    e.height = enemy->ik->heightAboveGround;
    const btTransform pelvisInv = e.pelvis->getWorldTransform().inverse();
    for (auto& [rb, body] : raw)
      if (rb->isKinematic) e.carried.emplace_back(body, pelvisInv * body->getWorldTransform());
    // Trigger volumes (the feet's) ride on their bodies as objects of their own, as in the engine.
    for (Collider* c : enemy->GetComponentsInChildren<Collider>()) {
      if (!c->isTrigger) continue;
      auto shape = ShapeOf(c, c->transform()->lossyScale());
      auto trigger = std::make_unique<btCollisionObject>();
      trigger->setCollisionShape(shape.get());
      trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
      trigger->setWorldTransform(btTransform(Bt(c->transform()->rotation()), Bt(c->transform()->TransformPoint(c->center))));
      trigger->setActivationState(DISABLE_DEACTIVATION);
      w->world.addCollisionObject(trigger.get());
      for (auto& [rb, body] : raw) trigger->setIgnoreCollisionCheck(body, true);
      e.carried.emplace_back(trigger.get(), pelvisInv * trigger->getWorldTransform());
      w->shapes.push_back(std::move(shape));
      w->triggers.push_back(std::move(trigger));
    }
    for (auto& leg : enemy->ik->legs) {
      e.feet.push_back(pelvisInv * Bt(leg->transform()->position()));
      e.hips.push_back(pelvisInv * Bt(leg->transform()->parent()->parent()->position()));
    }
    w->enemies.push_back(e);
  }
  return w;
}

// Queries against the floor only, as the game's ground checks (a layer mask) have them.
struct FloorRay : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    return o->isStaticObject() && !o->isKinematicObject();
  }
};
struct FloorTouch : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    return !hit && o->isStaticObject() && !o->isKinematicObject();
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    hit = hit || cp.getDistance() <= 1e-5f;
    return 0;
  }
};

float Ray(btCollisionWorld& w, const btVector3& from, float length) {
  const btVector3 to = from - btVector3(0, length, 0);
  FloorRay cb(from, to);
  w.rayTest(from, to, cb);
  return cb.hasHit() ? cb.m_closestHitFraction * length : 0.0f;
}

bool Touches(btCollisionWorld& w, const btVector3& at, float radius) {
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
  FloorTouch cb;
  w.contactTest(&probe, cb);
  return cb.hit;
}

// One frame of the same work in Bullet alone: the balance step of every enemy (its ground
// queries, then the leg spring and push along the pelvis's up axis and the upright couple), the
// physics step, then the legs' footfall rays and the kinematic parts carried along.
void RawStep(RawWorld& w) {
  for (btRigidBody* b : w.dynamic) b->activate(true);
  for (const RawEnemy& e : w.enemies) {
    const btTransform& frame = e.pelvis->getWorldTransform();
    const btVector3 root = frame * e.rootFromCom;
    bool grounded = false;
    for (const btVector3& foot : e.feet) grounded = Touches(w.world, frame * foot, 0.2f) || grounded;
    const float c = Ray(w.world, root, 3.0f * e.height);
    const float h = std::clamp(1.0f - Ray(w.world, root, 10.0f) / e.height, -1.0f, 1.0f);
    const btVector3 up = frame.getBasis().getColumn(1);
    if (grounded) e.pelvis->applyCentralForce(up * e.weight * (2.0f * h + 0.55f));
    if (c < 2.0f * e.height) {
      e.head->applyCentralForce(btVector3(0, e.weight, 0));
      e.torso->applyCentralForce(btVector3(0, -e.weight, 0));
    }
    // The chase: every body pushed toward the player by its own mass, the pelvis turned toward it.
    const btVector3 to = Bt(playerAt) - root;
    const btVector3 dir = to.length() > 1e-5f ? to.normalized() : btVector3(0, 0, 0);
    for (btRigidBody* b : {e.pelvis, e.head, e.torso})
      b->applyCentralForce(dir * e.moveSpeed * (b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f));
    const btVector3 fwd = frame.getBasis().getColumn(2);
    float d = std::atan2(dir.x(), dir.z()) - std::atan2(fwd.x(), fwd.z());
    d = std::remainder(d, 2.0f * static_cast<float>(M_PI)) * 57.29578f;
    e.pelvis->applyTorque(btVector3(0, std::clamp(d, -2.0f, 2.0f) * e.weight * e.rotationForce, 0));
  }
  w.world.stepSimulation(kDt, 0, kDt);
  for (const RawEnemy& e : w.enemies) {
    const btTransform& frame = e.pelvis->getWorldTransform();
    for (const btVector3& hip : e.hips) Ray(w.world, frame * hip + btVector3(0, 1, 0), 50.0f);
    for (const auto& [body, local] : e.carried) {
      body->setWorldTransform(frame * local);
      w.world.updateSingleAabb(body);
    }
  }
}

void EnemyStepBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildEnemies(n);
  World::Get().Frame(kDt);  // Start: the weights and leg heights are measured
  auto w = MirrorEnemies();
  World::Get().Shutdown();
  for (int i = 0; i < kWarmupFrames; ++i) RawStep(*w);
  for (auto _ : state) RawStep(*w);
  int standing = 0;
  for (const RawEnemy& e : w->enemies) standing += e.pelvis->getWorldTransform().getBasis().getColumn(1).y() > 0.94f;
  state.counters["standing"] = standing;
  CountState(&w->world, state);
}

// The engine's scene and its raw mirror at once, stepped in alternating blocks of 30 frames: the
// goal is the engine's frame at most 1.20x the same work in Bullet alone.
void EnemyStepRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildEnemies(n);
  World::Get().Frame(kDt);
  auto w = MirrorEnemies();
  for (int i = 0; i < kWarmupFrames; ++i) {
    World::Get().Frame(kDt);
    RawStep(*w);
  }
  bench::Sides sides;
  for (auto _ : state)
    sides = bench::Alternate(10, kMeasuredFrames / 10, [] { World::Get().Frame(kDt); }, [&] { RawStep(*w); });
  bench::ReportRatio(state, sides, "engine", "bullet", 1.20);
  World::Get().Shutdown();
}

// Seconds per frame of the engine's scene of n enemies, after the warm-up.
double EngineFramesOf(int n) {
  BuildEnemies(n);
  for (int i = 0; i < kWarmupFrames; ++i) World::Get().Frame(kDt);
  auto frame = [] { World::Get().Frame(kDt); };
  const double s = bench::TimeBlock(frame, kMeasuredFrames);
  World::Get().Shutdown();
  return s;
}

// 200 enemies beside 100: one world at a time, so the two sizes take turns (100, 200, 100, 200,
// 100, 200), each freshly built and warmed up. The goal: 200 cost at most 2.1x 100.
void EnemyScaleRatio(benchmark::State& state) {
  bench::Sides sides;
  for (auto _ : state)
    for (int round = 0; round < 3; ++round) {
      sides.b.push_back(EngineFramesOf(100));
      sides.a.push_back(EngineFramesOf(200));
    }
  bench::ReportRatio(state, sides, "n200", "n100", 2.1);
}

}  // namespace

BENCHMARK(EnemyStepEngine)->Name("EnemyStep")->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(EnemyStepBullet)->Name("EnemyStep/bullet")->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(EnemyStepRatio)->Name("Ratio/EnemyStep")->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EnemyScaleRatio)->Name("Ratio/EnemyScale")->Iterations(1)->Unit(benchmark::kMillisecond);
