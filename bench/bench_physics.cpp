// One fixed step with N ragdolls (11 bodies, 10 character joints each) standing on a floor:
// through the engine (every body a scene object, the whole fixed step with FixedUpdate, pose
// sync and contact events) against a raw Bullet world with the same shapes, masses, joints and
// settings. The ratio engine/bullet at N = 50 is the figure in docs/perf.md.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "side_by_side.h"

namespace {

using namespace engine;

// The steps before timing starts let the ragdolls drop, settle and build their contacts; both
// sides take the same number, so they are timed from the same point of the simulation.
constexpr int kWarmupSteps = 100;
// The ratio benchmark splits this into 10 blocks by integer division, so keep it a multiple of 10
// or steps are lost.
constexpr int kMeasuredSteps = 300;
// A ragdoll's parts add up to 17 kg, about 167 N at 9.81 m/s2, so this push carries part of the
// weight and never lifts the ragdoll off the floor by itself.
constexpr float kLift = 100.0f;  // upward push on every pelvis each step, like a balance controller

enum class Shape { Box, Sphere, CapsuleX, CapsuleY };

// One body of the ragdoll, together with the joint to its parent. Both builders read the same
// table, so a change here reaches the engine scene and the raw world alike.
struct Part {
  const char* name;
  int parent;  // index of the parent part, -1 for the pelvis
  Shape shape;
  // A capsule's height here is the straight part without the round caps, which is what Bullet
  // takes; the engine's collider wants the caps included.
  Vector3 size;  // box size; sphere/capsule: x = radius, y = height
  Vector3 pos;   // centre, relative to the ragdoll's feet
  // Not read for the pelvis, which has no parent to be joined to.
  Vector3 joint; // joint point (world, relative to the feet)
  Vector3 axis;  // twist axis
  float mass;
};

// A parent must stand before its children: the builders look up bodies[parent] while they are
// still filling that array. The count of 11 is repeated in the builders' arrays and loops and in
// the "bodies" counter.
const Part kParts[11] = {
    {"Pelvis", -1, Shape::Box, {0.40f, 0.25f, 0.25f}, {0, 1.00f, 0}, {0, 0, 0}, {0, 1, 0}, 3.0f},
    {"Chest", 0, Shape::Box, {0.40f, 0.45f, 0.25f}, {0, 1.40f, 0}, {0, 1.15f, 0}, {0, 1, 0}, 3.0f},
    {"Head", 1, Shape::Sphere, {0.13f, 0, 0}, {0, 1.80f, 0}, {0, 1.65f, 0}, {0, 1, 0}, 1.0f},
    {"UpperArmL", 1, Shape::CapsuleX, {0.07f, 0.32f, 0}, {-0.38f, 1.55f, 0}, {-0.22f, 1.55f, 0}, {1, 0, 0}, 1.0f},
    {"LowerArmL", 3, Shape::CapsuleX, {0.06f, 0.30f, 0}, {-0.70f, 1.55f, 0}, {-0.54f, 1.55f, 0}, {1, 0, 0}, 1.0f},
    {"UpperArmR", 1, Shape::CapsuleX, {0.07f, 0.32f, 0}, {0.38f, 1.55f, 0}, {0.22f, 1.55f, 0}, {1, 0, 0}, 1.0f},
    {"LowerArmR", 5, Shape::CapsuleX, {0.06f, 0.30f, 0}, {0.70f, 1.55f, 0}, {0.54f, 1.55f, 0}, {1, 0, 0}, 1.0f},
    {"UpperLegL", 0, Shape::CapsuleY, {0.09f, 0.45f, 0}, {-0.12f, 0.66f, 0}, {-0.12f, 0.88f, 0}, {0, 1, 0}, 1.5f},
    {"LowerLegL", 7, Shape::CapsuleY, {0.08f, 0.45f, 0}, {-0.12f, 0.23f, 0}, {-0.12f, 0.44f, 0}, {0, 1, 0}, 1.5f},
    {"UpperLegR", 0, Shape::CapsuleY, {0.09f, 0.45f, 0}, {0.12f, 0.66f, 0}, {0.12f, 0.88f, 0}, {0, 1, 0}, 1.5f},
    {"LowerLegR", 9, Shape::CapsuleY, {0.08f, 0.45f, 0}, {0.12f, 0.23f, 0}, {0.12f, 0.44f, 0}, {0, 1, 0}, 1.5f},
};
// Degrees; the raw builder converts them to radians. The twist range is deliberately handled as
// lopsided, and the raw builder has to recentre it for Bullet.
constexpr float kLowTwist = -20.0f, kHighTwist = 30.0f, kSwing1 = 30.0f, kSwing2 = 30.0f;

Vector3 Origin(int i) { return Vector3(static_cast<float>(i % 10) * 2.0f, 0.0f, static_cast<float>(i / 10) * 2.0f); }

// Swing axis for a twist axis, the same rule the engine uses when none is given usefully.
Vector3 SwingFor(const Vector3& axis) { return std::abs(axis.y) > 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0); }

// Touching pairs and awake bodies: both runs should show the same picture.
void CountState(btDiscreteDynamicsWorld* w, benchmark::State& state) {
  int manifolds = 0, awake = 0;
  // A manifold can exist for a pair whose bounds merely overlap, so only those holding at least
  // one contact point are counted.
  for (int i = 0; i < w->getDispatcher()->getNumManifolds(); ++i)
    manifolds += w->getDispatcher()->getManifoldByIndexInternal(i)->getNumContacts() > 0;
  for (int i = 0; i < w->getNumCollisionObjects(); ++i) {
    btCollisionObject* o = w->getCollisionObjectArray()[i];
    awake += !o->isStaticObject() && o->isActive();
  }
  state.counters["touching"] = manifolds;
  state.counters["awake"] = awake;
}

// ------------------------------------------------------------------ engine

struct Balance : Component {
  // Must be set before the first fixed step, since FixedUpdate uses it unchecked; the builder sets
  // it as it adds the component.
  Rigidbody* rb = nullptr;
  void FixedUpdate() override { rb->AddForce(Vector3(0, kLift, 0)); }
};

// Clears what an earlier benchmark left before building. The caller still has to run one
// World::Frame so that the components start before EngineStep is used.
void BuildEngineScene(int n) {
  World::Get().Shutdown();
  World::Get().ResetToEmptyScene();
  Time::Reset();
  GameObject* floor = GameObject::Create("Floor");
  // Centre at -0.5 with a thickness of 1 puts the top at y = 0, the height the ragdolls' feet are
  // measured from.
  floor->transform()->SetPosition(Vector3(10, -0.5f, 10));
  floor->AddComponent<BoxCollider>()->size = Vector3(60, 1, 60);
  for (int r = 0; r < n; ++r) {
    Rigidbody* bodies[11];
    for (int p = 0; p < 11; ++p) {
      const Part& part = kParts[p];
      GameObject* go = GameObject::Create(part.name);
      // Parent first, then the world position: the table's positions are relative to the feet, not
      // to the parent part.
      if (part.parent >= 0) go->transform()->SetParent(bodies[part.parent]->transform());
      go->transform()->SetPosition(Origin(r) + part.pos);
      switch (part.shape) {
        case Shape::Box: go->AddComponent<BoxCollider>()->size = part.size; break;
        case Shape::Sphere: go->AddComponent<SphereCollider>()->radius = part.size.x; break;
        case Shape::CapsuleX:
        case Shape::CapsuleY: {
          auto* c = go->AddComponent<CapsuleCollider>();
          c->radius = part.size.x;
          // Adds both caps: an upper leg of 0.45 with radius 0.09 becomes 0.63 high, the same
          // solid as the raw capsule.
          c->height = part.size.y + 2.0f * part.size.x;
          c->direction = part.shape == Shape::CapsuleX ? 0 : 1;
          break;
        }
      }
      Rigidbody* rb = go->AddComponent<Rigidbody>();
      rb->mass = part.mass;
      rb->angularDrag = 0.0f;  // raw Bullet runs undamped too
      bodies[p] = rb;
      if (part.parent >= 0) {
        auto* j = go->AddComponent<CharacterJoint>();
        j->connectedBody = bodies[part.parent];
        // From a world point into the part's own space: the chest's joint at 1.15 under its centre
        // at 1.40 gives (0, -0.25, 0).
        j->anchor = go->transform()->InverseTransformPoint(Origin(r) + part.joint);
        j->axis = part.axis;
        j->swingAxis = SwingFor(part.axis);
        j->lowTwistLimit.limit = kLowTwist;
        j->highTwistLimit.limit = kHighTwist;
        j->swing1Limit.limit = kSwing1;
        j->swing2Limit.limit = kSwing2;
      } else {
        go->AddComponent<Balance>()->rb = rb;
      }
    }
  }
}

// Sets the frame time by hand and runs the fixed steps on their own, so the rest of World::Frame
// stays out of the timing.
void EngineStep() {
  Time::deltaTime = Time::fixedDeltaTime;
  World::Get().RunFixedSteps();
}

void RagdollStepEngine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildEngineScene(n);
  World::Get().Frame(Time::fixedDeltaTime);  // Start of every component
  for (int i = 0; i < kWarmupSteps; ++i) EngineStep();
  for (auto _ : state) EngineStep();
  state.counters["bodies"] = 11.0 * n;
  // Read before Shutdown, while the physics world still holds the bodies and contacts.
  CountState(physics_detail::PhysicsWorld::Get().world(), state);
  World::Get().Shutdown();
}

// ------------------------------------------------------------------ raw Bullet

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  // Borrowed from bodies; RawStep pushes these.
  std::vector<btRigidBody*> pelvises;
  std::unique_ptr<btCollisionObject> floor;

  // The vectors and the floor are declared after the world and so are destroyed before it;
  // everything must be taken out first or the world would hold dangling pointers. Joints go before
  // the bodies they refer to.
  ~RawWorld() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    if (floor) world.removeCollisionObject(floor.get());
  }
};

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Joint frame with the twist axis as x, because Bullet's cone-twist joint twists about x. The
// swing axis is made perpendicular to it and becomes z, and y completes a right-handed set. For
// axis (0, 1, 0), z is (1, 0, 0) and y is (0, 0, 1). The matrix constructor takes rows, so the
// three axes end up as columns.
btMatrix3x3 JointBasis(const Vector3& axis) {
  Vector3 x = glm::normalize(axis), z = SwingFor(axis);
  z = glm::normalize(z - x * glm::dot(z, x));
  Vector3 y = glm::cross(z, x);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

std::unique_ptr<RawWorld> BuildRawWorld(int n) {
  auto w = std::make_unique<RawWorld>();
  w->world.setGravity(btVector3(0, -9.81f, 0));
  // Bounds of sleeping objects are then not recomputed every step.
  w->world.setForceUpdateAllAabbs(false);
  // Bullet takes half extents: this is the engine scene's 60 x 1 x 60 floor.
  auto floorShape = std::make_unique<btBoxShape>(btVector3(30, 0.5f, 30));
  w->floor = std::make_unique<btCollisionObject>();
  w->floor->setCollisionShape(floorShape.get());
  w->floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(10, -0.5f, 10)));
  w->floor->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  w->floor->setFriction(std::sqrt(0.6f));
  w->world.addCollisionObject(w->floor.get());
  // A plain collision object starts out active, unlike a static rigid body, which the world puts
  // to sleep when added. Asleep, the floor's bounds are not refreshed each step and its pairs with
  // sleeping bodies are skipped.
  w->floor->forceActivationState(ISLAND_SLEEPING);
  w->shapes.push_back(std::move(floorShape));
  for (int r = 0; r < n; ++r) {
    btRigidBody* bodies[11];
    for (int p = 0; p < 11; ++p) {
      const Part& part = kParts[p];
      std::unique_ptr<btCollisionShape> shape;
      switch (part.shape) {
        case Shape::Box: {
          auto box = std::make_unique<btBoxShape>(Bt(part.size * 0.5f));
          // The margin is a quarter of the smallest half extent, at most 0.04: both box parts have
          // 0.125, which gives 0.03125.
          const float minHe = std::min(part.size.x, std::min(part.size.y, part.size.z)) * 0.5f;
          box->setMargin(std::min(0.04f, minHe * 0.25f));
          shape = std::move(box);
          break;
        }
        case Shape::Sphere: shape = std::make_unique<btSphereShape>(part.size.x); break;
        case Shape::CapsuleX: shape = std::make_unique<btCapsuleShapeX>(part.size.x, part.size.y); break;
        case Shape::CapsuleY: shape = std::make_unique<btCapsuleShape>(part.size.x, part.size.y); break;
      }
      btVector3 inertia;
      // The inertia has to be passed in explicitly; Bullet does not derive it from the mass, and a
      // zero inertia would stop the body from turning.
      shape->calculateLocalInertia(part.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(part.mass, nullptr, shape.get(), inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(Origin(r) + part.pos));
      info.m_linearDamping = 0.0f;
      info.m_angularDamping = 0.0f;
      // The engine combines friction by average (0.6 with 0.6); Bullet multiplies.
      info.m_friction = std::sqrt(0.6f);
      info.m_linearSleepingThreshold = physics_detail::PhysicsWorld::kSleepLinear;
      info.m_angularSleepingThreshold = physics_detail::PhysicsWorld::kSleepAngular;
      auto body = std::make_unique<btRigidBody>(info);
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      const btVector3 ext = mx - mn;
      // Continuous collision starts once a body moves more than half its thinnest extent in a
      // step. The head is 0.26 across, so it is swept beyond 0.13 m a step, or 6.5 m/s, with a
      // sphere of radius 0.104.
      const float d = std::min(ext.x(), std::min(ext.y(), ext.z()));
      body->setCcdMotionThreshold(d * 0.5f);
      body->setCcdSweptSphereRadius(d * 0.4f);
      w->world.addRigidBody(body.get());
      bodies[p] = body.get();
      if (part.parent >= 0) {
        const btTransform jointWorld(JointBasis(part.axis), Bt(Origin(r) + part.joint));
        // The same world frame seen from each body, so the joint starts with its two anchor points
        // together.
        btTransform frameA = body->getWorldTransform().inverse() * jointWorld;
        btTransform frameB = bodies[part.parent]->getWorldTransform().inverse() * jointWorld;
        const float lo = glm::radians(kLowTwist), hi = glm::radians(kHighTwist);
        // Bullet's twist limit is symmetric, so the child's frame is turned by the middle of the
        // range: -20 to 30 degrees becomes a turn of -5 and a limit of 25 either way.
        frameA = frameA * btTransform(btQuaternion(btVector3(1, 0, 0), -0.5f * (lo + hi)));
        auto c = std::make_unique<btConeTwistConstraint>(*body, *bodies[part.parent], frameA, frameB);
        c->setLimit(glm::radians(kSwing1), glm::radians(kSwing2), 0.5f * (hi - lo));
        // The flag turns off collision between the two jointed bodies, whose shapes meet at the
        // joint.
        w->world.addConstraint(c.get(), true);
        w->joints.push_back(std::move(c));
      } else {
        w->pelvises.push_back(body.get());
      }
      // Moved only now that the last use through the local pointers is done; the raw pointers kept
      // in bodies and pelvises stay valid, since the objects themselves do not move.
      w->shapes.push_back(std::move(shape));
      w->bodies.push_back(std::move(body));
    }
  }
  return w;
}

void RawStep(RawWorld& w) {
  for (btRigidBody* p : w.pelvises) {
    // Keeps the pelvis from sleeping, which would leave the push without effect; through the
    // joints the rest of the ragdoll stays awake with it.
    p->activate(true);
    p->applyCentralForce(btVector3(0, kLift, 0));
  }
  // With zero substeps Bullet takes exactly one step of the given length, with no time carried
  // over between calls.
  w.world.stepSimulation(0.02f, 0, 0.02f);
}

void RagdollStepBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto w = BuildRawWorld(n);
  // The extra step stands for the World::Frame that the engine side runs before its own warm-up.
  for (int i = 0; i < kWarmupSteps + 1; ++i) RawStep(*w);
  for (auto _ : state) RawStep(*w);
  state.counters["bodies"] = 11.0 * n;
  CountState(&w->world, state);
}

// Both worlds at once, stepped in alternating blocks of 30 steps: the goal is the engine's fixed
// step at most 1.05x raw Bullet's.
void RagdollStepRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BuildEngineScene(n);
  World::Get().Frame(Time::fixedDeltaTime);
  auto w = BuildRawWorld(n);
  // Pairs with the engine's first frame above, so both worlds have taken equally many steps when
  // the blocks begin.
  RawStep(*w);
  for (int i = 0; i < kWarmupSteps; ++i) {
    EngineStep();
    RawStep(*w);
  }
  bench::Sides sides;
  // One pass of the loop holds the whole alternating run and overwrites sides, which is why this
  // benchmark is registered with a single iteration.
  for (auto _ : state) sides = bench::Alternate(10, kMeasuredSteps / 10, EngineStep, [&] { RawStep(*w); });
  bench::ReportRatio(state, sides, "engine", "bullet", 1.05);
  World::Get().Shutdown();
}

}  // namespace

BENCHMARK(RagdollStepRatio)->Name("Ratio/RagdollStep")->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
// A fixed iteration count makes both sides time the same stretch of the simulation and count
// contacts after the same number of steps.
BENCHMARK(RagdollStepEngine)->Name("RagdollStep/engine")->Arg(10)->Arg(50)->Arg(100)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(RagdollStepBullet)->Name("RagdollStep/bullet")->Arg(10)->Arg(50)->Arg(100)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);
