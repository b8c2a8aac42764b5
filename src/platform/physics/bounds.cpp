/*
 * Grows and tests axis-aligned boxes by their corners, which are derived from center and size on
 * each call; growing rebuilds both fields.
 */
#include "platform/physics/bounds.h"

namespace engine {

// A default box is a point at the origin, so growing one keeps the origin inside.
void Bounds::Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
  // Boxes that only touch count as intersecting.
  return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
}

}  // namespace engine
