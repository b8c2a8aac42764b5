/*
 * Checks the rotation, vector and scalar helpers of the math library against values worked out by
 * hand. Vector results are compared component by component, rotations by the angle between them,
 * and angles modulo whole turns, so that equal answers in different forms still match. The tests
 * share no state, but they build on each other in meaning: most rotation checks lean on Angle,
 * which has its own checks against known angles. Besides ordinary values they pin down the edges,
 * such as zero vectors, opposite directions, a zero time step and steps larger than the remaining
 * distance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/mathf.h"

using namespace engine;

namespace {

// The tolerance holds for each component separately, not for the length of the difference. The
// checks are non-fatal, so one call can report up to three wrong components.
void ExpectVecNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolDegrees = 0.01f) {
  // Angle gives degrees between the two rotations, so one tolerance works whatever the axis. A NaN
  // angle fails too, because no comparison with NaN is true.
  EXPECT_LT(Angle(a, b), tolDegrees) << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z << ") b=(" << b.w
                                     << "," << b.x << "," << b.y << "," << b.z << ")";
}

// Angular difference between two angles in degrees, ignoring whole turns.
float AngleGap(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }

}  // namespace

TEST(MathRotation, AxisConventions) {
  const Vector3 forward(0, 0, 1);
  ExpectVecNear(Euler(0, 90, 0) * forward, Vector3(1, 0, 0));   // yaw turns +Z toward +X
  ExpectVecNear(Euler(90, 0, 0) * forward, Vector3(0, -1, 0));  // pitch turns +Z toward -Y
  ExpectVecNear(Euler(0, 0, 90) * Vector3(1, 0, 0), Vector3(0, 1, 0));
  ExpectVecNear(AngleAxis(90, Vector3(0, 1, 0)) * forward, Vector3(1, 0, 0));
  // Yaw of a direction is atan2(x, z).
  Vector3 d = Euler(0, 30, 0) * forward;
  // With yaw 30 the direction is (0.5, 0, 0.866), and atan2(0.5, 0.866) gives 30 degrees back.
  // Swapping the arguments would give 60.
  EXPECT_NEAR(std::atan2(d.x, d.z) * kRad2Deg, 30.0f, 1e-4f);
}

TEST(MathRotation, EulerAppliesRollThenPitchThenYaw) {
  Quaternion q = Euler(20, 30, 40);
  // In a quaternion product the rightmost factor acts first, so this rolls 40 about Z, then
  // pitches 20 about X, then yaws 30 about Y. Three different angles make a swapped order or axis
  // show up.
  Quaternion composed = AngleAxis(30, Vector3(0, 1, 0)) * AngleAxis(20, Vector3(1, 0, 0)) *
                        AngleAxis(40, Vector3(0, 0, 1));
  ExpectSameRotation(q, composed);
  ExpectSameRotation(Euler(Vector3(20, 30, 40)), q);
}

TEST(MathRotation, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  const Case cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},   {{0, 0, -45}, {0, 0, 315}},
      {{0, 360, 0}, {0, 0, 0}},       {{0, 720.5f, 0}, {0, 0.5f, 0}}, {{30, 45, 60}, {30, 45, 60}},
      {{-89, 179, -179}, {271, 179, 181}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Euler(" << c.in.x << "," << c.in.y << "," << c.in.z << ")");
    Vector3 e = EulerAngles(Euler(c.in));
    for (int i = 0; i < 3; ++i) {
      // The range needs its own check because AngleGap ignores whole turns: a reading of 360 or
      // -10 would match the expected 0 or 350 there, yet breaks the rule that angles lie in [0,
      // 360).
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      EXPECT_LT(AngleGap(e[i], c.out[i]), 1e-3f) << "component " << i << " read " << e[i];
    }
  }
}

// Pitch stays inside 90 degrees because beyond it a second set of angles describes the same
// rotation: (100, 0, 0) equals (80, 180, 180). Inside the range the angles themselves can be
// compared, up to whole turns.
TEST(MathRotation, EulerRoundTripsForPitchInsideNinety) {
  for (float x : {-89.0f, -60.0f, -1.0f, 0.0f, 15.0f, 45.0f, 89.0f}) {
    for (float y : {-170.0f, -30.0f, 0.0f, 90.0f, 200.0f, 359.0f}) {
      for (float z : {-120.0f, 0.0f, 10.0f, 179.0f}) {
        SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
        Vector3 e = EulerAngles(Euler(x, y, z));
        EXPECT_LT(AngleGap(e.x, x), 2e-3f);
        EXPECT_LT(AngleGap(e.y, y), 2e-3f);
        EXPECT_LT(AngleGap(e.z, z), 2e-3f);
      }
    }
  }
}

// At pitch 90 or -90 yaw and roll turn about the same vertical line, so the separate values are
// lost. Euler(90, 40, 25) is the same rotation as Euler(90, 15, 0), and Euler(-90, 40, 25) the
// same as Euler(-90, 65, 0). The test therefore compares the rebuilt rotation, not the angles.
TEST(MathRotation, StraightUpOrDownStillRebuildsTheRotation) {
  for (float x : {90.0f, -90.0f}) {
    Quaternion q = Euler(x, 40, 25);
    Vector3 e = EulerAngles(q);
    ExpectSameRotation(Euler(e), q, 0.05f);
  }
}

TEST(MathRotation, LookRotation) {
  ExpectSameRotation(LookRotation(Vector3(0, 0, 1)), Quaternion(1, 0, 0, 0));
  ExpectSameRotation(LookRotation(Vector3(1, 0, 0)), Euler(0, 90, 0));
  // A zero direction has nothing to face, and the agreed answer is the identity, not NaN.
  ExpectSameRotation(LookRotation(Vector3(0, 0, 0)), Quaternion(1, 0, 0, 0));

  // The forward passed below is five times longer than f, which shows that its length must not
  // matter.
  Vector3 f = glm::normalize(Vector3(1, -2, 3));
  Vector3 up(0.2f, 1, 0.1f);
  Quaternion q = LookRotation(f * 5.0f, up);
  ExpectVecNear(q * Vector3(0, 0, 1), f);
  // Up is only a hint: it is not perpendicular to f, so the result's up axis is the part of the
  // hint that lies in the plane across f. The right axis then follows as up cross forward, just as
  // Y cross Z gives X.
  Vector3 expectedUp = glm::normalize(ProjectOnPlane(up, f));
  ExpectVecNear(q * Vector3(0, 1, 0), expectedUp);
  ExpectVecNear(q * Vector3(1, 0, 0), glm::normalize(glm::cross(up, f)));

  // Up parallel to forward: still faces forward.
  ExpectVecNear(LookRotation(Vector3(0, 1, 0), Vector3(0, 1, 0)) * Vector3(0, 0, 1), Vector3(0, 1, 0));
}

TEST(MathRotation, FromToRotationIncludingOpposite) {
  Vector3 a(1, 0, 0), b = glm::normalize(Vector3(0, 1, 1));
  ExpectVecNear(FromToRotation(a, b) * a, b);
  // For exactly opposite vectors the cross product is zero and any perpendicular axis will do, so
  // the test checks where a lands and not which axis was picked.
  ExpectVecNear(FromToRotation(a, -a) * a, -a);
  ExpectSameRotation(FromToRotation(a, Vector3(0)), Quaternion(1, 0, 0, 0));
}

TEST(MathRotation, QuaternionAngleSlerpAndRotateTowards) {
  EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 350, 0)), 20.0f, 1e-3f);
  // Equal rotations must give exactly 0, not merely a small angle left by rounding.
  EXPECT_EQ(Angle(Euler(0, 30, 0), Euler(0, 30, 0)), 0.0f);

  ExpectSameRotation(Slerp(Euler(0, 0, 0), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0));
  ExpectSameRotation(Slerp(Euler(0, 0, 0), Euler(0, 90, 0), 7.0f), Euler(0, 90, 0));  // clamped
  // The half angles are 5 and 175 degrees, so the two quaternions have a negative dot product. One
  // must be negated before blending, or the midpoint would be yaw 180 instead of 0.
  ExpectSameRotation(Slerp(Euler(0, 10, 0), Euler(0, 350, 0), 0.5f), Euler(0, 0, 0));  // short way
  // Nlerp matches Slerp at the midpoint by symmetry, but not in general at other fractions, hence
  // 0.5 here. The next line shows that a negative fraction is clamped to 0.
  ExpectSameRotation(Nlerp(Euler(0, 0, 0), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0));
  ExpectSameRotation(Nlerp(Euler(0, 0, 0), Euler(0, 90, 0), -1.0f), Euler(0, 0, 0));

  ExpectSameRotation(RotateTowards(Euler(0, 0, 0), Euler(0, 90, 0), 30), Euler(0, 30, 0));
  // A step larger than the 90 degrees left stops at the target instead of turning past it.
  ExpectSameRotation(RotateTowards(Euler(0, 0, 0), Euler(0, 90, 0), 500), Euler(0, 90, 0));
}

TEST(MathVector, AngleBetweenVectors) {
  EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(0, 1, 0)), 90.0f, 1e-4f);
  EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(-3, 0, 0)), 180.0f, 1e-4f);
  EXPECT_NEAR(Angle(Vector3(2, 2, 0), Vector3(1, 0, 0)), 45.0f, 1e-4f);
  // A zero vector has no direction; the agreed angle is exactly 0.
  EXPECT_EQ(Angle(Vector3(0), Vector3(1, 0, 0)), 0.0f);
  // Dot slightly beyond 1 from rounding must not give NaN.
  Vector3 v(0.1f, 0.7f, 0.3f);
  EXPECT_FALSE(std::isnan(Angle(v, v)));
  // The tolerance is wide because acos is very steep near 1: an error of 1e-7 in the cosine
  // already reads as about 0.026 degrees.
  EXPECT_NEAR(Angle(v, v), 0.0f, 0.05f);
  EXPECT_NEAR(Angle(v, -v), 180.0f, 0.05f);

  // The sign follows the axis: turning from +Z to +X about +Y is positive, the same sense as yaw.
  EXPECT_NEAR(SignedAngle(Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)), 90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 1, 0)), -90.0f, 1e-4f);
}

TEST(MathVector, Helpers) {
  ExpectVecNear(Lerp(Vector3(0), Vector3(10, 0, 0), 2.0f), Vector3(10, 0, 0));
  ExpectVecNear(LerpUnclamped(Vector3(0), Vector3(10, 0, 0), 2.0f), Vector3(20, 0, 0));
  ExpectVecNear(MoveTowards(Vector3(0), Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
  ExpectVecNear(MoveTowards(Vector3(0), Vector3(1, 0, 0), 3.0f), Vector3(1, 0, 0));
  // The normal has length 5 on purpose, so the projection must divide by its squared length: 10 /
  // 25 * (0, 5, 0) = (0, 2, 0), which leaves (1, 0, 3) in the plane.
  ExpectVecNear(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3));
  ExpectVecNear(Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0));
  ExpectVecNear(Project(Vector3(1, 2, 3), Vector3(0)), Vector3(0));
  ExpectVecNear(ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
  ExpectVecNear(ClampMagnitude(Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0));
  // A vector this short counts as zero. Plain division by its length would give (0, 0, 1).
  ExpectVecNear(Normalized(Vector3(0, 0, 1e-9f)), Vector3(0));
  ExpectVecNear(Normalized(Vector3(0, 0, -4)), Vector3(0, 0, -1));
  EXPECT_FLOAT_EQ(Magnitude(Vector3(3, 4, 0)), 5.0f);
  EXPECT_EQ(VectorExtensions::XZVector(Vector3(1, 2, 3)), Vector3(1, 0, 3));
}

TEST(MathVector, SlerpTurnsDirectionAndLerpsLength) {
  // Length and direction are blended separately: lengths 2 and 4 meet at 3, while the direction
  // turns halfway from +X to +Z.
  Vector3 r = Slerp(Vector3(2, 0, 0), Vector3(0, 0, 4), 0.5f);
  EXPECT_NEAR(Magnitude(r), 3.0f, 1e-4f);
  EXPECT_NEAR(Angle(r, Vector3(1, 0, 1)), 0.0f, 0.01f);
  // Between opposite vectors the plane of the turn is open, so the checks cover the length and the
  // 90 degrees from the start, not the direction itself.
  Vector3 opposite = Slerp(Vector3(1, 0, 0), Vector3(-1, 0, 0), 0.5f);
  EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-4f);
  EXPECT_NEAR(Angle(opposite, Vector3(1, 0, 0)), 90.0f, 0.01f);
}

TEST(MathScalar, SmoothDampConvergesWithoutOvershoot) {
  for (float target : {10.0f, -7.0f}) {
    float x = 0.0f, v = 0.0f;
    float previousGap = std::fabs(target);
    for (int i = 0; i < 300; ++i) {
      // v is passed by reference and carries the speed from one call to the next, so it must live
      // outside the loop and belong to this one value.
      x = Mathf::SmoothDamp(x, target, v, 0.3f, 1.0f / 60.0f);
      float gap = std::fabs(target - x);
      EXPECT_LE(gap, previousGap + 1e-5f);        // monotone approach
      // Multiplying by the target's sign lets one check serve both directions: at x = -5 with
      // target -7, (-2) * (-1) = 2, still short of the target.
      EXPECT_GE((target - x) * Mathf::Sign(target), -1e-5f);  // never past the target
      previousGap = gap;
    }
    EXPECT_NEAR(x, target, 1e-3f);
  }
  // A large step would overshoot without the guard: it lands exactly on target.
  float x = 0.0f, v = 50.0f;
  x = Mathf::SmoothDamp(x, 1.0f, v, 0.1f, 0.5f);
  EXPECT_FLOAT_EQ(x, 1.0f);
  // The speed must be cleared as well, or the next call would start with the old speed and leave
  // the target.
  EXPECT_EQ(v, 0.0f);
}

TEST(MathScalar, SmoothDampRespectsMaxSpeedAndPausedFrames) {
  float x = 0.0f, v = 0.0f;
  // Sixty frames of 1/60 s make one second, so a top speed of 5 allows at most 5 units although
  // the target is 100 away. The lower bound below shows that it does move.
  for (int i = 0; i < 60; ++i) x = Mathf::SmoothDamp(x, 100.0f, v, 0.1f, 1.0f / 60.0f, 5.0f);
  EXPECT_LE(x, 5.0f * 1.0f + 0.01f);  // at most 5 units per second
  EXPECT_GT(x, 3.0f);

  // Paused frames (time scale 0) move nothing and never make NaN.
  float y = 4.0f, vy = 0.0f;
  // Value and target are equal and the time step is zero, so deriving a speed as distance over
  // time would be 0 / 0.
  EXPECT_EQ(Mathf::SmoothDamp(y, 4.0f, vy, 0.2f, 0.0f), 4.0f);
  EXPECT_FALSE(std::isnan(vy));
  Vector3 vel(0);
  ExpectVecNear(SmoothDamp(Vector3(1), Vector3(1), vel, 0.2f, 0.0f), Vector3(1));
  EXPECT_FALSE(std::isnan(vel.x));
}

TEST(MathScalar, VectorSmoothDampConvergesWithoutOvershoot) {
  Vector3 x(0), v(0), target(3, -4, 12);
  for (int i = 0; i < 300; ++i) {
    x = SmoothDamp(x, target, v, 0.25f, 1.0f / 50.0f);
    // The vector form of the overshoot check: the remaining way must not point against the target
    // direction, seen from the start at the origin.
    EXPECT_GE(glm::dot(target - x, target), -1e-4f);
  }
  ExpectVecNear(x, target, 1e-3f);
  Vector3 fast(0, 0, 100);
  ExpectVecNear(SmoothDamp(Vector3(0), Vector3(0, 0, 1), fast, 0.1f, 0.5f), Vector3(0, 0, 1));
}

TEST(MathScalar, SmoothDampAngleTakesTheShortWay) {
  float a = 350.0f, v = 0.0f;
  a = Mathf::SmoothDampAngle(a, 10.0f, v, 0.2f, 0.02f);
  EXPECT_GT(a, 350.0f);  // heads up through 360, not down through 180
}

TEST(MathScalar, RepeatPingPongAndDeltaAngle) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Repeat wraps by length, PingPong runs up and back over twice the length. For t = 4 and length
  // 3, Repeat gives 4 - 3 = 1 and PingPong 6 - 4 = 2; for t = -1 they give 2 and 1.
  const Case cases[] = {
      {0.0f, 3.0f, 0.0f, 0.0f},  {2.5f, 3.0f, 2.5f, 2.5f},  {3.0f, 3.0f, 0.0f, 3.0f},
      {4.0f, 3.0f, 1.0f, 2.0f},  {7.0f, 3.0f, 1.0f, 1.0f},  {-1.0f, 3.0f, 2.0f, 1.0f},
      {-4.0f, 3.0f, 2.0f, 2.0f}, {-3.0f, 3.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " length=" << c.length);
    EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
    EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
  }
  // Tiny negatives wrap into [0, length), never to length itself.
  float r = Mathf::Repeat(-1e-9f, 360.0f);
  // In float, 360 - 1e-9 rounds to 360 itself, so a plain wrap would return the excluded upper
  // end.
  EXPECT_GE(r, 0.0f);
  EXPECT_LT(r, 360.0f);
  EXPECT_EQ(Mathf::Repeat(5.0f, 0.0f), 0.0f);  // no period: not NaN

  struct Delta {
    float from, to, delta;
  };
  // Results lie in (-180, 180]: a half turn reads as +180 from either side, so 180 to 0 gives 180
  // and not -180. From 0 to -190 the short way is +170.
  const Delta deltas[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, 180},
                          {0, 540, 180}, {0, -190, 170}, {720, 0, 0},   {90, -90, 180}};
  for (const Delta& d : deltas) {
    EXPECT_NEAR(Mathf::DeltaAngle(d.from, d.to), d.delta, 1e-4f) << d.from << " -> " << d.to;
  }
}

TEST(MathScalar, ClampLerpAndMoveTowards) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5.0f);
  EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // With equal ends there is no span to divide by, and the result is 0.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
  // LerpAngle adds half of the +20 difference to 350 and does not wrap, so it returns 360 and not
  // 0.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 1, 3), 1.0f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
  // Once the step covers the gap of 20, the target is returned as given, 10 and not 370.
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 50), 10.0f, 1e-4f);
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(MathScalar, BankersRounding) {
  struct Case {
    float v, rounded;
  };
  // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. Values
  // just off the tie, such as 0.49 and 0.51, go to the nearest integer.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},  {-0.5f, 0},  {-1.5f, -2},
                        {-2.5f, -2}, {0.49f, 0},  {0.51f, 1},  {-0.51f, -1}, {2.0f, 2}, {1e9f, 1e9f}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundBankers(c.v), c.rounded) << c.v;
    EXPECT_EQ(Mathf::RoundToInt(c.v), static_cast<int>(c.rounded)) << c.v;
  }
  // Floor goes toward minus infinity, whereas a cast to int would cut -0.5 to 0.
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);  // saturates instead of undefined behaviour
}
