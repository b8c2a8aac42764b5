/*
 * Computes world-space boxes for the collision shapes, enters and removes colliders in the physics
 * world as they are enabled and disabled, and registers their data fields. The box is worked out
 * afresh from the public fields and the transform on each call, so it follows edits at once, while
 * the simulated shape is kept apart in the world's own state.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine {

using physics_detail::PhysicsWorld;

Collider::~Collider() {
  // A collider may outlive the world, so Exists() is asked before Get(). The derived shape is
  // already destroyed here, so nothing called from this point may use kind() or bounds().
  if (state_ && PhysicsWorld::Exists()) PhysicsWorld::Get().RemoveCollider(this, false);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }

void Collider::OnDisable() {
  if (state_) PhysicsWorld::Get().RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The cached owner counts only while it is attached and not marked dirty; otherwise the world
  // looks it up.
  if (state_ && !state_->ownerDirty && state_->attached) return state_->owner ? state_->owner->rb : nullptr;
  return PhysicsWorld::Get().OwnerOf(this);
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& p) const {
  const Bounds b = bounds();
  return glm::clamp(p, b.min(), b.max());
}

namespace {
Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// World bounds of a box of half extents `he` (already scaled) centred at `c` with rotation `r`.
Bounds OrientedBox(const Vector3& c, const Quaternion& r, const Vector3& he) {
  const glm::mat3 m = glm::mat3_cast(r);
  Vector3 ext(0.0f);
  // Column i is where local axis i points in the world. A unit cube turned 45 degrees about Y
  // reaches 0.707 x 0.5 twice along X, so its box is 1.41 wide.
  for (int i = 0; i < 3; ++i) ext += Abs(m[i]) * he[i];
  return Bounds(c, ext * 2.0f);
}
}  // namespace

Bounds BoxCollider::bounds() const {
  Transform* t = transform();
  // Abs keeps the extents positive under a mirroring scale.
  return OrientedBox(t->TransformPoint(center), t->rotation(), Abs(size * t->lossyScale()) * 0.5f);
}

Bounds SphereCollider::bounds() const {
  Transform* t = transform();
  const Vector3 s = Abs(t->lossyScale());
  // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1, 2,
  // 3) becomes 1.5.
  const float r = std::fabs(radius) * std::max(s.x, std::max(s.y, s.z));
  return Bounds(t->TransformPoint(center), Vector3(2.0f * r));
}

Bounds CapsuleCollider::bounds() const {
  Transform* t = transform();
  const Vector3 s = Abs(t->lossyScale());
  const int d = std::clamp(direction, 0, 2);
  const float r = std::fabs(radius) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  // A height below the two caps is raised to 2r, which leaves a sphere and keeps the segment
  // length below from going negative.
  const float h = std::max(std::fabs(height) * s[d], 2.0f * r);
  Vector3 axis(0.0f);
  axis[d] = 1.0f;
  // Half the segment between the cap centres, turned into the world. With the default sizes it is
  // 0.5 along Y, and adding r gives a box 1 x 2 x 1.
  const Vector3 a = Abs(t->rotation() * axis) * (0.5f * h - r);
  return Bounds(t->TransformPoint(center), (a + Vector3(r)) * 2.0f);
}

Bounds MeshCollider::bounds() const {
  Transform* t = transform();
  if (vertices.empty()) return Bounds(t->position(), Vector3(0.0f));
  // Starting from a real vertex keeps the origin out of the box.
  Vector3 p = t->TransformPoint(vertices[0] + center);
  Vector3 lo = p, hi = p;
  for (const Vector3& v : vertices) {
    p = t->TransformPoint(v + center);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
  vertices = std::move(verts);
  triangles = std::move(tris);
  // ShapeKey compares this number instead of the vertices, so the increment is what marks the
  // shape for rebuilding.
  ++meshVersion_;
}

SB_REGISTER_COMPONENT(Collider, Component) {
  SB_FIELD(isTrigger);
  SB_FIELD_IN(center, -1e5, 1e5);
  SB_FIELD(material);
  // Shorthands for the two material values level data sets most.
  t.Field("friction", [](Collider& c, const DataValue& v, LoadContext& ctx, std::string& err) {
    float f = 0.0f;
    if (!FieldCodec<float>::Read(f, v, ctx, err)) return false;
    // Written only after the read succeeded, so a bad value leaves both coefficients as they were.
    c.material.dynamicFriction = c.material.staticFriction = f;
    return true;
  });
  t.Field("bounciness", [](Collider& c, const DataValue& v, LoadContext& ctx, std::string& err) {
    return FieldCodec<float>::Read(c.material.bounciness, v, ctx, err);
  });
}

SB_REGISTER_COMPONENT(BoxCollider, Collider) { SB_FIELD_IN(size, 0, 1e5); }

SB_REGISTER_COMPONENT(SphereCollider, Collider) { SB_FIELD_IN(radius, 0, 1e4); }

SB_REGISTER_COMPONENT(CapsuleCollider, Collider) {
  SB_FIELD_IN(radius, 0, 1e4);
  SB_FIELD_IN(height, 0, 1e4);
  // No range is given here; bounds() clamps the axis to 0..2 before indexing with it.
  SB_FIELD(direction);
}

SB_REGISTER_COMPONENT(MeshCollider, Collider) {
  SB_FIELD(vertices);
  SB_FIELD(triangles);
}

}  // namespace engine
