#pragma once
// Scene queries and global physics settings. Queries see every transform change made so far
// (they sync moved objects first) and ignore trigger colliders unless asked.
#include <vector>

#include "platform/core/layers.h"
#include "platform/math/mathf.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // surface normal at the hit, facing the ray's origin side
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, null for static geometry
  Transform* transform = nullptr;  // the body's transform, or the collider's without a body
};

// A layer mask argument: accepts a LayerMask or a plain bit mask.
struct QueryMask {
  int value;
  QueryMask(int v) : value(v) {}
  QueryMask(LayerMask m) : value(m.value) {}
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 2;
  static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  static constexpr int AllLayers = ~0;
  static constexpr float kMaxRayDistance = 1.0e5f;  // "infinite" rays stop here

  // Whether QueryTriggerInteraction::UseGlobal hits triggers.
  static inline bool queriesHitTriggers = false;

  static Vector3 gravity();
  static void SetGravity(const Vector3& g);

  // Closest hit along the ray (direction need not be normalised).
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, QueryMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                      QueryMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider the ray crosses (one hit each, the entry point), in no particular order.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Mathf::Infinity, QueryMask layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Whether any collider touches or lies inside the sphere.
  static bool CheckSphere(const Vector3& position, float radius, QueryMask layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                              QueryMask layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Stops (or restores) contacts and trigger events between two colliders. Colliders that share
  // one compound body with others are filtered as that body (see docs/physics.md).
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(Collider* a, Collider* b);
  // Changes the layer collision matrix at run time.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Pushes transform changes made since the last step to the physics world now.
  static void SyncTransforms();
};

}  // namespace engine
