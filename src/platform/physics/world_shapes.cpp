// Collider shapes: boxes, spheres, capsules and meshes sized by the object's world scale, and the
// shape of a body made of several colliders (a compound around the centre of mass).
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

namespace {

Vector3 AbsV(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

}  // namespace

// Gathers all inputs of the shape into a key and rebuilds only when it differs from the last one.
// True means the key changed, even if the result is no shape, as with an empty mesh.
bool PhysicsWorld::UpdateShape(ColliderState& c) {
  Collider* col = c.collider;
  Transform* t = col->transform();
  ShapeKey k;
  k.kind = col->kind();
  k.center = col->center;
  k.scale = t->lossyScale();
  k.isTrigger = col->isTrigger;
  switch (k.kind) {
    case Collider::Kind::Box: k.size = static_cast<BoxCollider*>(col)->size; break;
    case Collider::Kind::Sphere: k.radius = static_cast<SphereCollider*>(col)->radius; break;
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(col);
      k.radius = cap->radius;
      k.height = cap->height;
      // Used as an axis index below, so it must stay within 0 to 2.
      k.direction = std::clamp(cap->direction, 0, 2);
      break;
    }
    case Collider::Kind::Mesh:
      k.meshVersion = static_cast<MeshCollider*>(col)->meshVersion();
      // Bullet's triangle mesh shape can't be used on a dynamic body, so those get a convex hull.
      // Static and kinematic colliders keep the exact triangles.
      k.convex = c.owner && !c.owner->rb->isKinematic;
      break;
  }
  if (c.hasKey && k == c.key) return false;
  c.hasKey = true;
  c.key = k;
  // Bullet objects may still point at the old shape. It is parked until SyncInNow has synced the
  // bodies and clears the retired lists.
  if (c.shape) retiredShapes_.push_back(std::move(c.shape));
  // The index array points into both buffers, so all three retire together; moving the vectors
  // keeps their storage in place.
  if (c.meshData) retiredMeshes_.push_back({std::move(c.meshData), std::move(c.meshVerts), std::move(c.meshTris)});
  c.meshVerts.clear();
  c.meshTris.clear();

  const Vector3 s = AbsV(k.scale);
  const float tiny = 1e-4f;
  switch (k.kind) {
    case Collider::Kind::Box: {
      // Half extents with a floor, so a flat or zero-sized box keeps some thickness. Size (1,2,1)
      // at scale (2,1,1) gives (1,1,0.5).
      Vector3 he = glm::max(AbsV(k.size) * s * 0.5f, Vector3(tiny));
      auto box = std::make_unique<btBoxShape>(ToBt(he));
      const float minHe = std::min(he.x, std::min(he.y, he.z));
      // A thin box gets a smaller margin: a least half extent of 0.05 gives 0.0125.
      box->setMargin(std::min(0.04f, minHe * 0.25f));
      c.volume = 8.0f * he.x * he.y * he.z;
      c.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      // A sphere can't be stretched, so the largest scale axis wins: radius 0.5 at scale (1,2,3)
      // becomes 1.5.
      const float r = std::max(std::fabs(k.radius) * std::max(s.x, std::max(s.y, s.z)), tiny);
      c.shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.18879f * r * r * r;
      break;
    }
    case Collider::Kind::Capsule: {
      const int d = k.direction;
      const float sa = s[d];
      const float sr = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float r = std::max(std::fabs(k.radius) * sr, tiny);
      // The height includes both caps, while Bullet takes only the cylinder part. Radius 0.5 and
      // height 2 leave a cylinder of 1; a height below the diameter gives 0, a plain ball.
      const float h = std::max(std::fabs(k.height) * sa, 2.0f * r);
      const float cyl = h - 2.0f * r;
      if (d == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (d == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
      c.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mesh = static_cast<MeshCollider*>(col);
      // Meshes carry no volume, which AssembleShape handles when it weighs the colliders.
      c.volume = 0.0f;
      const size_t nv = mesh->vertices.size();
      if (nv == 0) break;
      c.meshVerts.reserve(nv * 3);
      for (const Vector3& v : mesh->vertices) {
        // The signed scale is baked into the vertices, so a mirrored object gets a mirrored mesh.
        Vector3 p = v * k.scale;
        c.meshVerts.push_back(p.x);
        c.meshVerts.push_back(p.y);
        c.meshVerts.push_back(p.z);
      }
      if (k.convex) {
        auto hull = std::make_unique<btConvexHullShape>(c.meshVerts.data(), static_cast<int>(nv), 3 * sizeof(btScalar));
        hull->optimizeConvexHull();
        c.shape = std::move(hull);
        break;
      }
      for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        int a = mesh->triangles[i], b = mesh->triangles[i + 1], d = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || d < 0 || static_cast<size_t>(std::max(a, std::max(b, d))) >= nv) continue;  // bad data
        c.meshTris.insert(c.meshTris.end(), {a, b, d});
      }
      if (c.meshTris.empty()) break;
      // Bullet reads these buffers in place, so they must stay unchanged for as long as the shape
      // lives.
      c.meshData = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(c.meshTris.size() / 3), c.meshTris.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(nv), c.meshVerts.data(), 3 * static_cast<int>(sizeof(btScalar)));
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
      break;
    }
  }
  if (c.shape) c.shape->setUserPointer(&c);
  return true;
}

// Refreshes the shapes, settles the centre of mass, then places each collider relative to it. The
// returned pointer is not owned by the caller: it belongs to the body or to its only solid
// collider.
btCollisionShape* PhysicsWorld::AssembleShape(BodyState& b) {
  Rigidbody* rb = b.rb;
  Transform* t = rb->transform();
  const Vector3 pos = t->position();
  const Quaternion rot = t->rotation();
  const Quaternion inv = glm::inverse(rot);

  for (ColliderState* c : b.colliders) UpdateShape(*c);
  std::vector<ColliderState*> solid;
  for (ColliderState* c : b.colliders)
    if (c->shape) solid.push_back(c);

  // Centre of mass.
  if (b.comOverride) {
    // An offset in world units but in the body's own rotation, so users rotate it before adding it
    // to the position.
    b.comOffset = t->lossyScale() * b.comLocal;
  } else if (!solid.empty()) {
    Vector3 sum(0.0f);
    float total = 0.0f;
    for (ColliderState* c : solid) {
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(c->collider, p, q);
      // Volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3. Meshes beside a solid primitive
      // count for nothing.
      const float w = c->volume > 0.0f ? c->volume : 0.0f;
      sum += p * w;
      total += w;
    }
    // Only meshes: fall back to the plain average of their positions.
    if (total <= 0.0f) {
      sum = Vector3(0.0f);
      for (ColliderState* c : solid) {
        Vector3 p;
        Quaternion q;
        ColliderWorldPose(c->collider, p, q);
        sum += p;
      }
      total = static_cast<float>(solid.size());
    }
    b.comOffset = inv * (sum / total - pos);
  } else {
    b.comOffset = Vector3(0.0f);
  }
  const btTransform frame = ToBt(pos + rot * b.comOffset, rot);
  const btTransform frameInv = frame.inverse();

  btCollisionShape* shape = nullptr;
  if (b.compound) retiredShapes_.push_back(std::move(b.compound));
  // One collider centred on the centre of mass needs no compound. An overridden centre of mass
  // elsewhere fails the test, because the shape must then be shifted.
  if (solid.size() == 1 && solid[0]->collider->gameObject() == rb->gameObject() &&
      glm::length(t->lossyScale() * solid[0]->collider->center - b.comOffset) < 1e-5f) {
    shape = solid[0]->shape.get();
    solid[0]->local = btTransform::getIdentity();
  } else if (!solid.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
    for (ColliderState* c : solid) {
      Vector3 p;
      Quaternion q;
      ColliderWorldPose(c->collider, p, q);
      c->local = frameInv * ToBt(p, q);
      b.compound->addChildShape(c->local, c->shape.get());
    }
    shape = b.compound.get();
  } else {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  // Triggers stay out of the body's shape. Step moves their own objects using this local pose.
  for (ColliderState* c : b.triggers) {
    Vector3 p;
    Quaternion q;
    ColliderWorldPose(c->collider, p, q);
    c->local = frameInv * ToBt(p, q);
  }
  // The whole body has one material, that of its first solid collider.
  b.handle.material = solid.empty() ? nullptr : &solid[0]->material;
  for (ColliderState* c : solid) c->material = c->collider->material;
  return shape;
}

}  // namespace engine::physics_detail
