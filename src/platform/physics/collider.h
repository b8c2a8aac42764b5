#pragma once
// Collision shapes. A collider joins the nearest enabled Rigidbody on its object or above it
// (colliders on child objects of a body form one compound body); without one it is static
// geometry that follows its transform when moved. Shapes take the object's world scale.
//
// The public fields are level data and may be changed at run time: they are applied at the start
// of the next physics step (and before any query).
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"
#include "platform/physics/bounds.h"
#include "platform/physics/physic_material.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct ColliderState;
class PhysicsWorld;
}  // namespace physics_detail

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  bool isTrigger = false;
  Vector3 center{0.0f};  // offset of the shape in the object's local space
  PhysicMaterial material;

  virtual Kind kind() const = 0;
  // The body this collider belongs to (null for static geometry).
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned bounds of the shape (scale and rotation applied).
  virtual Bounds bounds() const = 0;
  // The point of the shape's bounds nearest to `p` (p itself when inside).
  Vector3 ClosestPointOnBounds(const Vector3& p) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::PhysicsWorld;
  physics_detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1.0f};
  Kind kind() const override { return Kind::Box; }
  Bounds bounds() const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Kind kind() const override { return Kind::Sphere; }
  Bounds bounds() const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  Kind kind() const override { return Kind::Capsule; }
  Bounds bounds() const override;
};

// A triangle mesh in the object's local space. Static (or kinematic) geometry; on a moving
// dynamic body its convex hull is used instead.
class MeshCollider : public Collider {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  Kind kind() const override { return Kind::Mesh; }
  Bounds bounds() const override;
  // Replaces the mesh (takes effect at the next step).
  void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
  uint64_t meshVersion() const { return meshVersion_; }

 private:
  uint64_t meshVersion_ = 1;
};

}  // namespace engine
