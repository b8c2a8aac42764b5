#pragma once
// The Bullet world behind Rigidbody, the colliders, joints, queries and contact events. Game code
// never includes this header; the physics .cpp files do (with detail/world_state.h for the
// per-object records and the Bullet types), and tests read its counts. It names Bullet classes
// only by forward declaration, so it compiles without the Bullet headers.
//
// The implementation is split by job:
//   physics_world.cpp    creation, frame hooks, gravity, which pairs Bullet tests (layers,
//                        ignored pairs), friction and bounce combining
//   world_bodies.cpp     bodies: registration, building, field changes, poses
//   world_colliders.cpp  colliders: registration, ownership, static geometry and triggers
//   world_shapes.cpp     collider shapes with the object's scale, compound bodies, centre of mass
//   world_joints.cpp     joint constraints and springs
//   world_contacts.cpp   contact records and Enter/Stay/Exit events
//   world_step.cpp       the fixed-step pipeline and interpolation
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/math/mathf.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace engine {
class Collider;
class Joint;
class Rigidbody;
class Scene;
class Transform;
}  // namespace engine

namespace engine::physics_detail {

struct BodyState;
struct ColliderState;
struct Handle;
struct JointState;
struct RetiredMesh;

struct RawContact {
  Vector3 point;
  Vector3 normal;  // from b toward a
  float separation;
  float impulse;
};

// A touching pair of colliders, as seen in the last step.
struct PairRecord {
  ColliderState* a = nullptr;  // lower id
  ColliderState* b = nullptr;
  bool trigger = false;
  bool fresh = true;  // no event delivered yet
  bool dead = false;  // removed while events were being delivered
  bool listened = false;  // someone on either side may react (contacts are kept only then)
  uint64_t stamp = 0;
  std::vector<RawContact> contacts;
};

class PhysicsWorld {
 public:
  static constexpr float kSleepLinear = 0.1f;   // m/s
  static constexpr float kSleepAngular = 0.1f;  // rad/s

  static PhysicsWorld& Get();
  // Whether the world has been created (without creating it).
  static bool Exists();

  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool events = true);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);

  // Transforms, fields and structure -> Bullet (blended poses are set aside meanwhile).
  void SyncIn();
  // Before a query: what moved since the last sync (colliders and bodies whose transforms
  // changed), or a whole SyncIn when a body, collider or joint came or went, something was
  // re-parented or a layer changed.
  // Field writes alone (a collider's size, isTrigger) reach queries at the next step or SyncIn.
  void SyncForQuery();
  // Only the poses of moved transforms (before FixedUpdate; the full sync runs after it).
  void SyncPoses();
  // One body only (Rigidbody pose reads and writes).
  void SyncBody(BodyState& b);
  // The whole step after FixedUpdate: pending forces, Bullet, poses, events.
  void Step(float dt);
  // Once a frame after its fixed steps: interpolated bodies show the blend of their last two
  // steps' poses, `alpha` of the way from the older to the newer.
  void ShowInterpolated(float alpha);
  // Simulated poses back into the transforms that show blends (before a step or a sync); a
  // transform that someone else wrote meanwhile is left as written (a teleport).
  void RestoreSimulated();
  // The same for one body whose pose is about to be set.
  static void RestoreOne(BodyState& b);
  // A body whose state turned non-finite: back to its last finite pose, at rest (one log line).
  void PutBackFinite(BodyState& b);
  // A body's simulated pose, also while its transform shows a blend.
  static void SimulatedPose(const BodyState& b, Vector3& pos, Quaternion& rot);

  btDiscreteDynamicsWorld* world() { return world_.get(); }
  Rigidbody* OwnerOf(const Collider* c);
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  void SetIgnore(Collider* a, Collider* b, bool ignore);
  bool IsIgnored(const Collider* a, const Collider* b) const;
  bool IgnoredObjects(const Handle* a, const Handle* b) const;
  void RefreshAllPairs();

  // Counts for tests: Bullet objects in the world and tracked contact pairs.
  int objectCount() const;
  int constraintCount() const;
  size_t pairCount() const { return pairs_.size(); }

  // Events for one record (used by Step and by removal).
  enum class Phase { Enter, Stay, Exit };
  void Deliver(const PairRecord& rec, Phase phase);

  static void SetObjectPose(BodyState& b, const Vector3& pos, const Quaternion& rot, bool teleport);

 private:
  PhysicsWorld();
  ~PhysicsWorld();
  void OnSceneUnloading(Scene* scene);

  // Colliders (world_colliders.cpp).
  void ResolveOwner(ColliderState& c);
  void Attach(ColliderState& c, BodyState* owner);
  void Detach(ColliderState& c);
  void SyncColliders();
  void SyncStatic(ColliderState& c);
  void PlaceStandalone(ColliderState& c);
  void RemoveStandalone(ColliderState& c);
  void WakeAround(const btCollisionObject* obj);
  // Shapes (world_shapes.cpp).
  bool UpdateShape(ColliderState& c);  // true when the shape changed
  // The body's collision shape from its colliders' (the one collider's own, a compound or an
  // empty one); sets the centre of mass (the body frame) and the colliders' poses in that frame.
  btCollisionShape* AssembleShape(BodyState& b);
  // Bodies (world_bodies.cpp).
  void RebuildBody(BodyState& b);
  void AddBodyToWorld(BodyState& b);
  void RemoveBodyFromWorld(BodyState& b);
  void ApplySettings(BodyState& b, bool force);
  void SyncBodies();
  void SortBodies();
  // Joints (world_joints.cpp).
  void RemoveConstraint(JointState& j);
  void BuildJoint(JointState& j);
  void SyncJoints();
  void ApplySprings();
  static void ApplySpring(JointState& j);
  void RemoveBrokenJoints();
  // Contacts (world_contacts.cpp).
  void DropPairsOf(ColliderState* c, bool deliverExit);
  void CollectContacts();
  void DispatchEvents();
  // Step and interpolation (world_step.cpp).
  void SyncInNow();
  // One collider: owner (when re-parenting may have changed it), shape, material, pose, layer.
  void SyncCollider(ColliderState& c, bool ownersMayChange);
  void SyncBodyState(BodyState& b, bool fields);
  void SyncMoved();
  static bool Untouched(const BodyState& b);
  static void ResetHistory(BodyState& b);
  static void ShiftHistory(BodyState& b);
  void MarkClean();
  void KeepClean();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<BodyState>> bodies_;
  std::vector<std::unique_ptr<ColliderState>> colliders_;
  std::vector<std::unique_ptr<JointState>> joints_;
  bool ownersDirty_ = true;
  // What SyncForQuery compares: bodies, colliders and joints added or removed, and layer changes,
  // as of the last SyncIn.
  uint64_t registryVersion_ = 1;
  uint64_t syncedRegistry_ = 0, syncedLayers_ = 0, syncedReparents_ = 0;
  std::vector<Transform*> moved_;  // scratch of SyncMoved
  // The body and colliders on each transform we watch.
  struct Watched {
    BodyState* body = nullptr;
    std::vector<ColliderState*> colliders;
  };
  std::unordered_map<const Transform*, Watched> watched_;
  void Unwatch(Transform* t, BodyState* body, ColliderState* collider);
  bool orderDirty_ = true;
  uint32_t nextId_ = 1;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};

  std::unordered_set<uint64_t> ignored_;
  std::unordered_map<uint64_t, PairRecord> pairs_;
  std::vector<PairRecord*> touched_;
  uint64_t stamp_ = 0;
  bool dispatching_ = false;
  bool stepping_ = false;
  bool anyShown_ = false;    // some transform shows a blended pose
  float shownAlpha_ = 0.0f;  // the blend factor shown this frame

  // Freed at the end of the next SyncIn, once nothing in Bullet points at them any more.
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;
  std::vector<RetiredMesh> retiredMeshes_;
  std::vector<std::unique_ptr<ColliderState>> retiredColliders_;
  std::vector<std::unique_ptr<BodyState>> retiredBodies_;
};

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

}  // namespace engine::physics_detail
