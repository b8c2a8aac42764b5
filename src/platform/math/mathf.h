#pragma once
// Vector and rotation helpers on GLM with the game's conventions:
// metres, Y-up, left-handed (+X right, +Y up, +Z forward); Euler angles in
// degrees applied Z, then X, then Y (q = yaw(Y) * pitch(X) * roll(Z)).
// Positive yaw turns +Z toward +X; positive pitch turns +Z toward -Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm::quat(w, x, y, z)
using Matrix4 = glm::mat4;
using Color = glm::vec4;       // r, g, b, a in 0..1

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Rotations
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q);            // each component in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped to [0,1]
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped to [0,1]
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

// Vectors
float Angle(const Vector3& a, const Vector3& b);     // unsigned, degrees, 0 for zero vectors
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);            // t clamped
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);           // t clamped
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Normalized(const Vector3& v);                 // zero for tiny vectors
float Magnitude(const Vector3& v);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime,
                   float maxSpeed = std::numeric_limits<float>::infinity());

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Infinity = std::numeric_limits<float>::infinity();
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);                // t clamped
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float LerpAngle(float a, float b, float t);
float Repeat(float t, float length);                  // t - floor(t/length)*length
float PingPong(float t, float length);                // length - |repeat(t, 2 length) - length|
float PingPong(double t, float length);               // the same, the period taken in double (game clocks)
float DeltaAngle(float current, float target);        // shortest difference in (-180, 180]
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = Infinity);
// Easing that holds at every frame rate. A rule that covers the share `perFrame` of the way in
// a frame of 1/60 s covers 1 - (1 - perFrame)^(60 dt) in a frame (or step) of dt seconds: exactly
// `perFrame` at 60 fps, and after any span of time the same share at every frame rate.
float FrameShare(float perFrame, float dt);
// The same for an easing written as clamp01(dt x rate): its share at 60 fps, held at every rate.
inline float EaseShare(float ratePerSecond, float dt) { return FrameShare(Clamp01(ratePerSecond / 60.0f), dt); }
float Sign(float v);                                  // 1 for v >= 0, else -1
bool Approximately(float a, float b);
float RoundBankers(float v);                          // halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
int RoundToInt(float v);                              // banker's rounding
int FloorToInt(float v);
int CeilToInt(float v);
}  // namespace Mathf

namespace VectorExtensions {
inline Vector3 XZVector(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }
}  // namespace VectorExtensions

}  // namespace engine
