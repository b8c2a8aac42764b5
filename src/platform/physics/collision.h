#pragma once
// What a contact event reports to a component.
#include <vector>

#include "platform/math/mathf.h"
#include "platform/physics/bounds.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0.0f};
  // Points from the other object toward the receiver (standing on a floor gives +Y).
  Vector3 normal{0.0f};
  float separation = 0.0f;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One contact report, seen from the receiver: everything named here is the OTHER side.
// The pointers are valid during the callback only.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other body, null for static geometry
  Transform* transform = nullptr;    // the other body's transform, or the collider's without a body
  std::vector<ContactPoint> contacts;
  // Other side's velocity minus the receiver's, taken before the step (the approach speed).
  Vector3 relativeVelocity{0.0f};
  // Total impulse the solver applied to the pair this step.
  Vector3 impulse{0.0f};

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace engine
