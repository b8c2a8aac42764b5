#pragma once
// A view into the scene. The renderer draws from Camera::main(): the first enabled camera on an
// object tagged "MainCamera", else the first enabled camera. The camera looks along its +Z.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace engine {

class PostProcessProfile;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;   // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // The profile drawn over this camera's picture (level data: "postprocess/x.json"); may be null.
  std::shared_ptr<PostProcessProfile> postProcessProfile;

  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  // World to camera space (left-handed: +X right, +Y up, +Z forward).
  Matrix4 worldToCameraMatrix() const;
  // Camera space to GL clip space for a width/height ratio.
  Matrix4 projectionMatrix(float aspect) const;
  // (x, y) in 0..1 from the bottom-left of the picture, z = distance in front of the camera.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // Pixels from the bottom-left of the picture (Screen size), z = distance in front.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
