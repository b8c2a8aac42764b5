#pragma once
// Internal to the physics .cpp files: the Bullet world behind Rigidbody, the colliders, joints,
// queries and contact events. Game code never includes this header.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/rigidbody.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyState;
struct ColliderState;
struct JointState;

// The user pointer of every Bullet collision object we own.
struct Handle {
  enum Kind : uint8_t { Body, Static, Trigger } kind = Static;
  BodyState* body = nullptr;          // Body; a trigger that follows a body
  ColliderState* collider = nullptr;  // Static and Trigger objects: their collider
  int layer = 0;
  bool dynamic = false;  // a non-kinematic body (or a trigger following one)
  const PhysicMaterial* material = nullptr;
};

// Everything that decides a collider's Bullet shape; a change rebuilds it.
struct ShapeKey {
  Collider::Kind kind = Collider::Kind::Box;
  Vector3 center{0.0f};
  Vector3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  int direction = 1;
  Vector3 scale{1.0f};
  uint64_t meshVersion = 0;
  bool isTrigger = false;
  bool convex = false;  // a mesh on a moving dynamic body uses its hull
  bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
  Collider* collider = nullptr;
  Transform* t = nullptr;  // the collider's transform (fixed for its life)
  uint32_t id = 0;
  BodyState* owner = nullptr;  // null: static geometry
  bool ownerDirty = true;      // owner must be looked up again
  bool hasKey = false;
  ShapeKey key;
  PhysicMaterial material;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<btScalar> meshVerts;
  std::vector<int> meshTris;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  float volume = 0.0f;
  // Static geometry and triggers have an object of their own.
  std::unique_ptr<btCollisionObject> object;
  Handle handle;
  bool inWorld = false;
  bool attached = false;  // placed with its current owner
  // Pose relative to the owner's body frame (compound child or following trigger).
  btTransform local = btTransform::getIdentity();
  uint64_t version = 0;  // transform version last synced
  bool clean = false;    // scratch: version was current before a pass of our own writes
  // Whether the objects that get this collider's events carry any component that could react
  // (cached until components are added or removed anywhere).
  uint64_t receiverStamp = 0;
  bool receivers = false;
};

struct BodyState {
  Rigidbody* rb = nullptr;
  Transform* t = nullptr;
  Handle handle;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderState*> colliders;  // solid shapes of the body
  std::vector<ColliderState*> triggers;   // trigger volumes riding on the body
  std::vector<JointState*> joints;        // joints attached to either side
  bool dirty = true;                      // shape or mass must be rebuilt
  bool inWorld = false;
  // Offset of the body frame (the centre of mass) from the object's origin, in the object's
  // rotation frame and world units.
  Vector3 comOffset{0.0f};
  bool comOverride = false;
  Vector3 comLocal{0.0f};
  // Level-data fields as last applied.
  float mass = -1.0f;
  bool kinematic = false;
  bool gravity = true;
  int lockMask = -1;
  CollisionDetectionMode ccdMode = CollisionDetectionMode::Discrete;
  float minExtent = 0.0f;
  // Pending until the next step begins.
  Vector3 force{0.0f}, torque{0.0f}, dv{0.0f}, dw{0.0f};
  bool hasMovePos = false, hasMoveRot = false;
  Vector3 movePos{0.0f};
  Quaternion moveRot{1.0f, 0.0f, 0.0f, 0.0f};
  // Velocity before the step (the approach speed events report).
  Vector3 preVelocity{0.0f};
  // Velocities written before the Bullet body exists.
  Vector3 velocity{0.0f}, angular{0.0f};
  uint64_t version = 0;
  int depth = 0;
  bool moved = false;  // a kinematic body glided this step
  bool clean = false;  // scratch: version was current before a pass of our own writes
  // Interpolation (Rigidbody::interpolation): the poses after the last two steps, local to
  // interpParent, and the blended pose the transform shows between steps.
  bool interpInit = false;
  bool interpShown = false;  // the transform shows a blend, not the simulated pose
  bool carried = false;      // a parent moved it while shown: the history survives the teleport
  Transform* interpParent = nullptr;
  Vector3 prevPos{0.0f}, currPos{0.0f}, shownPos{0.0f};
  Quaternion prevRot{1.0f, 0.0f, 0.0f, 0.0f}, currRot{1.0f, 0.0f, 0.0f, 0.0f}, shownRot{1.0f, 0.0f, 0.0f, 0.0f};
};

using JointSig = std::array<float, 24>;

struct JointState {
  enum Type : uint8_t { Fixed, Hinge, Character, Spring } type = Fixed;
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  bool dirty = true;
  JointSig signature{};  // fields as last built
  Rigidbody* builtConnected = nullptr;
  std::weak_ptr<LifeToken> connectedToken;
  btTransform frameA = btTransform::getIdentity();  // frames as built, kept for angle()
  btTransform frameB = btTransform::getIdentity();
  // The connected side's frame from the first build, so rebuilding a body does not move the
  // joint's rest pose.
  bool haveRest = false;
  btTransform restB = btTransform::getIdentity();
};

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
  // A body's simulated pose, also while its transform shows a blend.
  static void SimulatedPose(const BodyState& b, Vector3& pos, Quaternion& rot);

  btDiscreteDynamicsWorld* world() { return world_.get(); }
  Rigidbody* OwnerOf(const Collider* c);
  // The collider behind a Bullet object (and compound child index).
  static ColliderState* ResolveCollider(const btCollisionObject* obj, int childIndex);
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  void SetIgnore(Collider* a, Collider* b, bool ignore);
  bool IsIgnored(const Collider* a, const Collider* b) const;
  bool IgnoredObjects(const Handle* a, const Handle* b) const;
  void RefreshAllPairs();

  // Counts for tests: Bullet objects in the world and tracked contact pairs.
  int objectCount() const { return world_ ? world_->getNumCollisionObjects() : 0; }
  int constraintCount() const { return world_ ? world_->getNumConstraints() : 0; }
  size_t pairCount() const { return pairs_.size(); }

  // Events for one record (used by Step and by removal).
  enum class Phase { Enter, Stay, Exit };
  void Deliver(const PairRecord& rec, Phase phase);

  static void SetObjectPose(BodyState& b, const Vector3& pos, const Quaternion& rot, bool teleport);
  static btTransform BodyFrame(const BodyState& b);

 private:
  PhysicsWorld();
  void OnSceneUnloading(Scene* scene);
  void ResolveOwner(ColliderState& c);
  void Attach(ColliderState& c, BodyState* owner);
  void Detach(ColliderState& c);
  bool UpdateShape(ColliderState& c);  // true when the shape changed
  void RebuildBody(BodyState& b);
  void AddBodyToWorld(BodyState& b);
  void RemoveBodyFromWorld(BodyState& b);
  void ApplySettings(BodyState& b, bool force);
  void SyncStatic(ColliderState& c);
  void PlaceStandalone(ColliderState& c);
  void RemoveStandalone(ColliderState& c);
  void WakeAround(const btCollisionObject* obj);
  void RemoveConstraint(JointState& j);
  void BuildJoint(JointState& j);
  static JointSig JointSignature(const JointState& j);
  void ApplySpring(JointState& j, float dt);
  void DropPairsOf(ColliderState* c, bool deliverExit);
  void CollectContacts();
  void DispatchEvents();
  void SortBodies();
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
  struct RetiredMesh {
    std::unique_ptr<btTriangleIndexVertexArray> data;
    std::vector<btScalar> verts;
    std::vector<int> tris;
  };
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
