/*
 * Measures how far a contact normal tilts from world up, then sorts that angle into a surface
 * kind.
 */
#include "player/surface_angles.h"

#include <algorithm>
#include <cmath>

namespace game {

float SurfaceAngle(const engine::Vector3& n) {
  const engine::Vector3 up(0.0f, 1.0f, 0.0f);
  // The normal need not have unit length, since the dot product is divided by this.
  const double lengths = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
  if (lengths < 1e-15) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  const double c = std::clamp(double(glm::dot(up, n)) / lengths, -1.0, 1.0);
  return static_cast<float>(std::acos(c) * 57.29577951308232);
}

SurfaceKind ClassifyAngle(float a, float maxSlope) {
  if (a < maxSlope) return SurfaceKind::Floor;
  if (a > maxSlope && a < 89.0f) return SurfaceKind::Surf;
  if (std::fabs(90.0f - a) < 0.1f) return SurfaceKind::Wall;
  return SurfaceKind::None;
}

SurfaceKind ClassifySurface(const engine::Vector3& n, float maxSlope) { return ClassifyAngle(SurfaceAngle(n), maxSlope); }

bool IsFloor(const engine::Vector3& n, float maxSlope) { return ClassifySurface(n, maxSlope) == SurfaceKind::Floor; }
bool IsSurf(const engine::Vector3& n, float maxSlope) { return ClassifySurface(n, maxSlope) == SurfaceKind::Surf; }
// The 35 cannot change the answer, because an angle near 90 fails both the floor and surf tests.
bool IsWall(const engine::Vector3& n) { return ClassifyAngle(SurfaceAngle(n), 35.0f) == SurfaceKind::Wall; }

}  // namespace game
