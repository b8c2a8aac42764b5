#pragma once
// How the body classifies what it touches, by the angle between world up and
// the contact normal.
#include "platform/math/mathf.h"

namespace game {

// Degrees between world up and n; 0 for a (near) zero normal.
float SurfaceAngle(const engine::Vector3& n);

enum class SurfaceKind { None, Floor, Surf, Wall };

// floor: angle < maxSlope; surf: maxSlope < angle < 89; wall: 89.9 < angle < 90.1.
// Exactly maxSlope, 89..89.9 and anything past 90.1 are none of them.
bool IsFloor(const engine::Vector3& n, float maxSlope);
bool IsSurf(const engine::Vector3& n, float maxSlope);
bool IsWall(const engine::Vector3& n);
SurfaceKind ClassifyAngle(float angle, float maxSlope);
SurfaceKind ClassifySurface(const engine::Vector3& n, float maxSlope);

}  // namespace game
