/*
 * Checks how a surface normal becomes an angle from world up, and how that angle becomes a
 * SurfaceKind under the player's own slope limit. A table of angles drives one parameterised test,
 * which classifies the bare number first and then a normal built from it. A separate test covers
 * the zero vector, which has no angle of its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "player/player_movement.h"
#include "player/surface_angles.h"

namespace game {
namespace {

using engine::Vector3;

// A unit normal tilted `deg` degrees from world up toward +X.
Vector3 Tilted(float deg) {
  // 0 degrees gives (0, 1, 0) and 90 gives (1, 0, 0); beyond 90 the y part turns negative, so the
  // surface faces down.
  const float r = deg * engine::kDeg2Rad;
  return Vector3(std::sin(r), std::cos(r), 0.0f);
}

struct AngleCase {
  float degrees;
  SurfaceKind kind;
  bool ramp;  // tilted more than 1 degree
};

class SurfaceClassTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(SurfaceClassTest, AngleFallsInItsClass) {
  const AngleCase c = GetParam();
  // Passing the number directly tests the edges at 35 and 89 exactly, with no trigonometric
  // rounding.
  EXPECT_EQ(ClassifyAngle(c.degrees, PlayerMovement::maxSlopeAngle), c.kind) << c.degrees << " degrees";
  const Vector3 n = Tilted(c.degrees);
  EXPECT_NEAR(SurfaceAngle(n), c.degrees, 0.01f);
  EXPECT_EQ(SurfaceAngle(n) > 1.0f, c.ramp) << c.degrees << " degrees";
  // Away from the class edges the normal itself (of any length) classifies the same.
  if (c.degrees != 35.0f && c.degrees != 89.0f) {
    // Rounding in the sine and cosine could push an exact edge to either side, so those two rows
    // are left out.
    EXPECT_EQ(ClassifySurface(n * 7.0f, PlayerMovement::maxSlopeAngle), c.kind) << c.degrees << " degrees";
  }
}

// Rows sit close on both sides of each edge: 34.9 is Floor while 35 is None, and 89.95 is Wall
// while 89.5 is None.
INSTANTIATE_TEST_SUITE_P(Angles, SurfaceClassTest,
                         ::testing::Values(AngleCase{0.0f, SurfaceKind::Floor, false},
                                           AngleCase{0.5f, SurfaceKind::Floor, false},
                                           AngleCase{20.0f, SurfaceKind::Floor, true},
                                           AngleCase{34.9f, SurfaceKind::Floor, true},
                                           AngleCase{35.0f, SurfaceKind::None, true},   // neither floor nor surf
                                           AngleCase{35.2f, SurfaceKind::Surf, true},
                                           AngleCase{50.0f, SurfaceKind::Surf, true},
                                           AngleCase{88.9f, SurfaceKind::Surf, true},
                                           AngleCase{89.0f, SurfaceKind::None, true},   // a wall tilted by 1 degree
                                           AngleCase{89.5f, SurfaceKind::None, true},
                                           AngleCase{89.95f, SurfaceKind::Wall, true},
                                           AngleCase{90.0f, SurfaceKind::Wall, true},
                                           AngleCase{90.05f, SurfaceKind::Wall, true},
                                           AngleCase{90.2f, SurfaceKind::None, true},   // overhang
                                           AngleCase{180.0f, SurfaceKind::None, true}));  // ceiling

TEST(SurfaceAngleTest, ZeroNormalCountsAsFlat) {
  EXPECT_EQ(SurfaceAngle(Vector3(0.0f)), 0.0f);
  EXPECT_EQ(ClassifySurface(Vector3(0.0f), PlayerMovement::maxSlopeAngle), SurfaceKind::Floor);
}

}  // namespace
}  // namespace game
