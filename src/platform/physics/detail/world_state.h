#pragma once
// Engine-internal (physics .cpp files only): what the physics world keeps for every body,
// collider and joint next to its Bullet objects, and the small helpers the world's files share.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/bullet_convert.h"
#include "platform/physics/joints.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine::physics_detail {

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
  // The last pose a step left finite, where a body whose state turns non-finite is put back.
  btTransform lastFinite = btTransform::getIdentity();
  bool hasLastFinite = false;
  bool reportedNonFinite = false;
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

// A replaced triangle mesh, kept until nothing in Bullet points at it.
struct RetiredMesh {
  std::unique_ptr<btTriangleIndexVertexArray> data;
  std::vector<btScalar> verts;
  std::vector<int> tris;
};

inline Handle* HandleOf(const btCollisionObject* o) { return o ? static_cast<Handle*>(o->getUserPointer()) : nullptr; }

// The collider behind a Bullet object (and compound child index; -1 for a plain shape).
inline ColliderState* ResolveCollider(const btCollisionObject* obj, int childIndex) {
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

// World pose of a collider's shape: the object's pose with the (scaled) centre offset.
inline void ColliderWorldPose(const Collider* col, Vector3& pos, Quaternion& rot) {
  Transform* t = col->transform();
  pos = t->TransformPoint(col->center);
  rot = t->rotation();
}

// The body frame in world space: the object's pose moved to the centre of mass.
inline btTransform BodyFrame(const BodyState& b) {
  Transform* t = b.rb->transform();
  const Quaternion r = t->rotation();
  return ToBt(t->position() + r * b.comOffset, r);
}

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace engine::physics_detail
