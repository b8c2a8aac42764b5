#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/enabled_list.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/window.h"

namespace engine {

using Enabled = EnabledList<Camera>;

void Camera::OnEnable() { Enabled::Add(this); }
void Camera::OnDisable() { Enabled::Remove(this); }
const std::vector<Camera*>& Camera::allCameras() { return Enabled::All(); }

Camera* Camera::main() {
  for (Camera* c : Enabled::All())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return Enabled::First();
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Matrix4 rot = glm::mat4_cast(glm::conjugate(t->rotation()));
  return glm::translate(rot, -t->position());
}

namespace {
Matrix4 Perspective(float fieldOfView, float nearPlane, float farPlane, float aspect) {
  const float fov = Mathf::Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
  const float n = std::max(nearPlane, 1e-4f);
  const float f = std::max(farPlane, n + 1e-3f);
  // Left-handed: camera +Z goes into the screen; depth -1..1 as GL wants.
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), n, f);
}
}  // namespace

float Camera::VerticalFieldOfView(float fov, float aspect) {
  fov = Mathf::Clamp(fov, 1.0f, 179.0f);
  // A field of view spans the picture's shorter side: on a portrait screen it is the horizontal
  // one, so a phone turned upright sees as wide as it saw high in landscape (not a slit), and a
  // held weapon keeps its place in from the right edge instead of sliding off it.
  if (aspect > 1e-4f && aspect < 1.0f) fov = 2.0f * std::atan(std::tan(fov * 0.5f * kDeg2Rad) / aspect) * kRad2Deg;
  return Mathf::Clamp(fov, 1.0f, 179.0f);
}

Matrix4 Camera::projectionMatrix(float aspect) const {
  return Perspective(VerticalFieldOfView(fieldOfView, aspect), nearClipPlane, farClipPlane, aspect);
}

Matrix4 Camera::heldWeaponProjectionMatrix(float aspect) const {
  const float fov = heldWeaponFieldOfView > 0.0f ? heldWeaponFieldOfView : fieldOfView;
  return Perspective(VerticalFieldOfView(fov, aspect), heldWeaponNearClipPlane, farClipPlane, aspect);
}

int Camera::HeldWeaponLayer() { return LayerMask::NameToLayer("HeldWeapon"); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  const Vector4 clip = projectionMatrix(aspect) * view;
  const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * Screen::width(), v.y * Screen::height(), v.z};
}

float Camera::NearFade(float distance) const {
  if (nearFadeStart <= nearFadeEnd) return distance < nearFadeEnd ? 0.0f : 1.0f;
  return std::clamp((distance - nearFadeEnd) / (nearFadeStart - nearFadeEnd), 0.0f, 1.0f);
}

SB_REGISTER_COMPONENT(Camera, Component) {
  SB_FIELD(nearFadeLayers);
  SB_FIELD(nearFadeStart);
  SB_FIELD(nearFadeEnd);
  SB_FIELD(fieldOfView);
  SB_FIELD(nearClipPlane);
  SB_FIELD(farClipPlane);
  SB_FIELD(heldWeaponFieldOfView);
  SB_FIELD(heldWeaponNearClipPlane);
  SB_FIELD(postProcessProfile);
}

}  // namespace engine
