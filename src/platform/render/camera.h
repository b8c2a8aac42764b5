#pragma once
// A view into the scene. The renderer draws from Camera::main(): the first enabled camera on an
// object tagged "MainCamera", else the first enabled camera. The camera looks along its +Z.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/math/mathf.h"

namespace engine {

class PostProcessProfile;

class Camera : public Component {
 public:
  // Degrees across the picture's shorter side: vertical in landscape, horizontal in portrait.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Objects on the layer named "HeldWeapon" (data/layers.json) are drawn after the world, over
  // it, with a depth buffer of their own: a held gun never sinks into a wall. They get their own
  // near plane and field of view (0: the camera's), so the gun's look does not change with it.
  // That field of view spans the picture's shorter side (the horizontal one in portrait), so a
  // weapon placed for a landscape screen stays in the picture on a portrait phone.
  float heldWeaponFieldOfView = 0.0f;
  float heldWeaponNearClipPlane = 0.01f;
  // Objects on these layers, or below an object on one, fade out as the camera comes near them:
  // drawn whole beyond nearFadeStart metres (from the camera to the mesh's box), gone within
  // nearFadeEnd, see-through between. An enemy pressed against the player never fills the
  // picture with its body and sword. Empty: nothing fades.
  LayerMask nearFadeLayers;
  float nearFadeStart = 0.9f;
  float nearFadeEnd = 0.25f;
  // How much of an object `distance` metres from the camera is drawn (1 whole, 0 none).
  float NearFade(float distance) const;
  // The profile drawn over this camera's picture (level data: "postprocess/x.json"); may be null.
  std::shared_ptr<PostProcessProfile> postProcessProfile;

  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  // World to camera space (left-handed: +X right, +Y up, +Z forward).
  Matrix4 worldToCameraMatrix() const;
  // The vertical field of view a picture of this width/height ratio is drawn with.
  static float VerticalFieldOfView(float fieldOfView, float aspect);
  // Camera space to GL clip space for a width/height ratio.
  Matrix4 projectionMatrix(float aspect) const;
  // The same for the held-weapon layer.
  Matrix4 heldWeaponProjectionMatrix(float aspect) const;
  // The layer whose objects are drawn as the held weapon; -1 when data/layers.json has none.
  static int HeldWeaponLayer();
  // (x, y) in 0..1 from the bottom-left of the picture, z = distance in front of the camera.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // Pixels from the bottom-left of the picture (Screen size), z = distance in front.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
