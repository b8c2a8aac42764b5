/*
 * Builds rotations, blends, easing and angle arithmetic on GLM, keeping no state between calls.
 * Inputs at the edge of a formula, such as zero-length vectors, opposite directions or a paused
 * frame, are mostly caught before a division or inverse cosine and given a fixed answer. Angle
 * work leans on Repeat, which folds a difference into one turn so that callers can pick the short
 * way round. The damping functions carry their motion in the caller's velocity variable, which
 * must be kept from one call to the next.
 */
#include "platform/math/mathf.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace engine {
namespace {

constexpr double kRad2DegD = 57.29577951308232;

// Wraps degrees into [0, 360); float rounding of values just below 360 snaps to 0.
float WrapDegrees(double degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 below. A tiny negative such
  // as -1e-9 rounds up to 360.0f in the cast, which is why the range is tested again as a float.
  double w = std::fmod(degrees, 360.0);
  if (w < 0.0) w += 360.0;
  float f = static_cast<float>(w);
  return f >= 360.0f ? 0.0f : f;
}

// v must be unit length, since the 0.9 threshold is read as a direction cosine. Below it the cross
// product with X is at least about 0.43 long, so the normalize never divides by nearly nothing.
Vector3 AnyOrthogonal(const Vector3& v) {
  // Cross with the axis least aligned with v.
  Vector3 axis = std::fabs(v.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  return glm::normalize(glm::cross(v, axis));
}

// Casting an out-of-range or NaN value to int is undefined, so those cases are answered first. The
// parameter is a double because INT_MAX has no exact float.
int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

// ---------------------------------------------------------------- rotations

Quaternion Euler(float x, float y, float z) {
  Quaternion yaw = glm::angleAxis(y * kDeg2Rad, Vector3(0, 1, 0));
  Quaternion pitch = glm::angleAxis(x * kDeg2Rad, Vector3(1, 0, 0));
  Quaternion roll = glm::angleAxis(z * kDeg2Rad, Vector3(0, 0, 1));
  // EulerAngles inverts exactly this product; a change of order here must be matched by new matrix
  // terms there.
  return yaw * pitch * roll;
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& q) {
  // Rotation matrix of q = Ry * Rx * Rz, in double for a clean round trip:
  //   m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x), m10 = cos(x)sin(z), m11 = cos(x)cos(z).
  double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
  if (len < 1e-12) return Vector3(0.0f);
  double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
  double m00 = 1 - 2 * (y * y + z * z);
  double m02 = 2 * (x * z + w * y);
  double m10 = 2 * (x * y + w * z);
  double m11 = 1 - 2 * (x * x + z * z);
  double m12 = 2 * (y * z - w * x);
  double m20 = 2 * (x * z - w * y);
  double m22 = 1 - 2 * (x * x + y * y);

  // Rounding can push the sine just past 1, where asin would return NaN.
  double sinPitch = std::clamp(-m12, -1.0, 1.0);
  double pitch = std::asin(sinPitch);
  double yawAngle, rollAngle;
  if (std::fabs(sinPitch) < 0.9999995) {
    yawAngle = std::atan2(m02, m22);
    rollAngle = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
    rollAngle = 0.0;
    // At the pole only the difference (or, looking up, the sum) of yaw and roll can be recovered:
    // Euler(90, 30, 10) reads back as about (90, 20, 0), the same rotation.
    yawAngle = std::atan2(-m20, m00);
  }
  return Vector3(WrapDegrees(pitch * kRad2DegD), WrapDegrees(yawAngle * kRad2DegD),
                 WrapDegrees(rollAngle * kRad2DegD));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  float len = glm::length(axis);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-6f || lt < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 a = from / lf, b = to / lt;
  float d = glm::dot(a, b);
  // For opposite vectors both 1 + d and the cross product vanish, leaving nothing to normalise.
  // Any perpendicular axis gives a valid half turn.
  if (d < -0.999999f) return glm::angleAxis(Mathf::PI, AnyOrthogonal(a));
  Vector3 c = glm::cross(a, b);
  // Since 1 + cos t = 2 cos²(t/2) and sin t = 2 sin(t/2) cos(t/2), normalising (1 + d, c) yields
  // the half-angle quaternion without trigonometry. At 90 degrees it is w = 1 and |c| = 1, so w
  // becomes 0.707.
  return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  float lf = glm::length(forward);
  if (lf < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 f = forward / lf;
  // The operand order matters: Y x Z = +X. Swapping it would mirror the basis, and a mirrored
  // matrix has no quaternion.
  Vector3 right = glm::cross(up, f);
  float lr = glm::length(right);
  // Up parallel to forward (or zero): no roll is defined, take the shortest turn.
  if (lr < 1e-6f) return FromToRotation(Vector3(0, 0, 1), f);
  right /= lr;
  // Already unit length, because f and right are unit and perpendicular.
  Vector3 u = glm::cross(f, right);
  glm::mat3 m(right, u, f);  // columns: images of +X, +Y, +Z
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  // acos is coarse this close to 1, so turns of a few hundredths of a degree read as zero, which
  // RotateTowards takes as arrived.
  if (d > 1.0f - 1e-7f) return 0.0f;
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));  // glm takes the short way
}

Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // Flipping the sign keeps the rotation but puts both ends on the same half of the sphere, so the
  // blend takes the short way.
  Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
  Quaternion q(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
               a.z + (end.z - a.z) * t);
  float len = glm::length(q);
  return len < 1e-6f ? a : q / len;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3. The zero test above also protects this
  // division.
  float t = std::min(1.0f, maxDegrees / angle);
  return glm::normalize(glm::slerp(from, to, t));
}

// ---------------------------------------------------------------- vectors

float Angle(const Vector3& a, const Vector3& b) {
  // Double precision keeps nearly parallel vectors from reading a few hundredths of a degree.
  glm::dvec3 da(a), db(b);
  double denom = std::sqrt(glm::dot(da, da) * glm::dot(db, db));
  if (denom < 1e-15) return 0.0f;
  double d = std::clamp(glm::dot(da, db) / denom, -1.0, 1.0);
  return static_cast<float>(std::acos(d) * kRad2DegD);
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  // Turning +Z to +X about +Y gives +90, the reverse -90. Sign(0) is 1, so exactly opposite
  // vectors give +180.
  return unsignedAngle * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  float theta = std::acos(std::clamp(glm::dot(na, nb), -1.0f, 1.0f));
  if (theta < 1e-5f) return LerpUnclamped(a, b, t);
  Vector3 c = glm::cross(na, nb);
  float lc = glm::length(c);
  // Opposite vectors have no unique plane to turn in, so any perpendicular axis serves.
  Vector3 axis = lc < 1e-6f ? AnyOrthogonal(na) : c / lc;
  Vector3 dir = glm::angleAxis(theta * t, axis) * na;
  // Direction and length are blended apart: lengths 1 and 3 give 2 at t = 0.5, where a straight
  // blend would cut the corner.
  return dir * (la + (lb - la) * t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float dist = glm::length(d);
  // A negative maxDelta moves away from the target; the second test then prevents a division by
  // zero when already there.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < 1e-15f) return Vector3(0.0f);
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (0, 2, 0) gives 8 /
  // 4 = 2 times the normal, (0, 4, 0).
  return onNormal * (glm::dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) { return v - Project(v, normal); }

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float sq = glm::dot(v, v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

Vector3 Normalized(const Vector3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector3(0.0f);
}

float Magnitude(const Vector3& v) { return glm::length(v); }

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  // A paused frame moves nothing (and would divide by zero in the overshoot guard).
  if (!(deltaTime > 0.0f)) return current;
  // The floor keeps omega finite for a zero or negative smoothTime.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  Vector3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float sq = glm::dot(change, change);
  // Limiting the distance the spring sees limits its speed. With the default infinite maxSpeed the
  // test is false and nothing is cut.
  if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
  Vector3 clampedTarget = current - change;
  Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  Vector3 output = clampedTarget + (change + temp) * exp;
  // Never pass the target.
  if (glm::dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    velocity = Vector3(0.0f);
  }
  return output;
}

// ---------------------------------------------------------------- scalars

namespace Mathf {

// NaN fails both comparisons and comes back unchanged, through Clamp01 as well.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float FrameShare(float perFrame, float dt) {
  const float f = Clamp01(perFrame);
  if (!(dt > 0.0f)) return 0.0f;
  if (f >= 1.0f) return 1.0f;
  // Exactly f for a frame of 1/60 s, whatever rounding the exponent of a float dt would bring.
  const double frames = std::fabs(dt * 60.0 - 1.0) < 1e-5 ? 1.0 : dt * 60.0;
  // What remains is multiplied once per 60 Hz frame: perFrame 0.1 at dt = 1/30 gives 1 - 0.9² =
  // 0.19, the same as two steps at 60 fps.
  return Clamp01(static_cast<float>(1.0 - std::pow(1.0 - static_cast<double>(f), frames)));
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works for a falling range: a = 10, b = 0, v = 2.5 gives 0.75.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  // The result is not wrapped: from 350 to 10 the delta is 20, and halfway is 360.
  return a + delta * Clamp01(t);
}

float Repeat(float t, float length) {
  // A zero or negative length has no period; answer 0 instead of NaN.
  if (!(length > 0.0f)) return 0.0f;
  // floor, unlike fmod, carries negatives up: Repeat(-30, 360) is 330. The two checks after it
  // catch rounding at either end.
  float r = t - std::floor(t / length) * length;
  if (r < 0.0f) r = 0.0f;
  return r >= length ? 0.0f : r;
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // For length 3, t = 5 is on the way back: 3 - |5 - 3| = 1.
  return length - std::fabs(t - length);
}

float PingPong(double t, float length) {
  // Reduced to one period before it becomes a float, so a clock days along still moves smoothly.
  if (!(length > 0.0f)) return 0.0f;
  const double period = 2.0 * static_cast<double>(length);
  return PingPong(static_cast<float>(t - std::floor(t / period) * period), length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // From 10 to 350 the folded difference is 340, which becomes -20; exactly 180 stays positive.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The goal is current + delta, not target, so the step goes the short way and may leave [0,
  // 360): 350 toward 10 by 5 gives 355, the next steps 360 and 365.
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // A paused frame moves nothing (and would divide by zero in the overshoot guard).
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  float clampedTarget = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = clampedTarget + (change + temp) * exp;
  // Never pass the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    // Dropping the velocity along with the snap keeps the next call from carrying on past the
    // target.
    output = originalTo;
    velocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  // Moves the target to its equivalent nearest current, so 350 toward 10 damps toward 370; the
  // result is not wrapped.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  // The tolerance grows with the values, about 0.001 near 1000, and has a floor near 9.5e-7 so
  // that numbers around zero can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

float RoundBankers(float v) {
  if (!std::isfinite(v)) return v;
  float lower = std::floor(v);
  float frac = v - lower;  // exact for floats
  if (frac > 0.5f) return lower + 1.0f;
  if (frac < 0.5f) return lower;
  // Only exact halves get here. For -2.5 lower is -3, whose remainder is -1, so the answer is -2.
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int RoundToInt(float v) { return SaturateToInt(RoundBankers(v)); }
int FloorToInt(float v) { return SaturateToInt(std::floor(v)); }
int CeilToInt(float v) { return SaturateToInt(std::ceil(v)); }

}  // namespace Mathf
}  // namespace engine
