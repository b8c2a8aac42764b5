#include "player/surface_angles.h"

#include <algorithm>
#include <cmath>

namespace game {

float SurfaceAngle(const engine::Vector3& n) {
  const engine::Vector3 up(0.0f, 1.0f, 0.0f);
  const double lengths = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
  if (lengths < 1e-15) return 0.0f;
  const double c = std::clamp(double(glm::dot(up, n)) / lengths, -1.0, 1.0);
  return static_cast<float>(std::acos(c) * 57.29577951308232);
}

bool IsFloor(const engine::Vector3& n, float maxSlope) { return SurfaceAngle(n) < maxSlope; }

bool IsSurf(const engine::Vector3& n, float maxSlope) {
  const float a = SurfaceAngle(n);
  return a > maxSlope && a < 89.0f;
}

bool IsWall(const engine::Vector3& n) { return std::fabs(90.0f - SurfaceAngle(n)) < 0.1f; }

SurfaceKind ClassifySurface(const engine::Vector3& n, float maxSlope) {
  if (IsFloor(n, maxSlope)) return SurfaceKind::Floor;
  if (IsSurf(n, maxSlope)) return SurfaceKind::Surf;
  if (IsWall(n)) return SurfaceKind::Wall;
  return SurfaceKind::None;
}

}  // namespace game
