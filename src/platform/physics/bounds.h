#pragma once
// Axis-aligned box in world space, as colliders and bodies report their extent.
#include "platform/math/mathf.h"

namespace engine {

struct Bounds {
  Vector3 center{0.0f};
  Vector3 size{0.0f};

  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& s) : center(c), size(s) {}
  static Bounds FromMinMax(const Vector3& min, const Vector3& max) { return Bounds((min + max) * 0.5f, max - min); }

  Vector3 extents() const { return size * 0.5f; }
  Vector3 min() const { return center - size * 0.5f; }
  Vector3 max() const { return center + size * 0.5f; }

  // Grows the box to hold a point or another box.
  void Encapsulate(const Vector3& p);
  void Encapsulate(const Bounds& b);
  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& b) const;
};

}  // namespace engine
