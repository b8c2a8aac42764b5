#pragma once
// The camera-shake generator. Put it on the camera object that sits under the
// camera rig (the rig moves the parent, the shaker owns the child's local pose):
// every LateUpdate it writes rest pose + the sum of all live shakes into its own
// transform's local position and rotation, so the rig never reads or fights the
// shake. Anything else that writes this transform's local pose moves the rest
// pose (the shaker notices the write and builds on it). See docs/fx.md.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/fx/camera_shake_instance.h"
#include "platform/math/mathf.h"

namespace engine {

class CameraShaker : public Component {
 public:
  // The live generator (empty while no scene has one).
  static inline Ref<CameraShaker> Instance;
  // Multiplies every shake; the player's camera-shake setting drives it (1 on, 0 off).
  static inline float globalScale = 1.0f;

  // Level data: influence given to shakes started through this generator.
  Vector3 defaultPosInfluence{0.15f};  // metres per unit of magnitude
  Vector3 defaultRotInfluence{1.0f};   // degrees per unit of magnitude
  bool useUnscaledTime = false;        // shakes run in game time unless set

  // A shake that fades in, then straight out, then ends.
  std::shared_ptr<CameraShakeInstance> ShakeOnce(float magnitude, float roughness, float fadeInTime,
                                                 float fadeOutTime);
  // A shake that fades in and holds until the handle's StartFadeOut(time).
  std::shared_ptr<CameraShakeInstance> StartShake(float magnitude, float roughness, float fadeInTime);
  // Adds a shake made elsewhere (kept until it has faded out).
  void Shake(const std::shared_ptr<CameraShakeInstance>& shake);

  // This frame's summed offset (after globalScale): position in the rest pose's frame, rotation in degrees.
  const Vector3& positionOffset() const { return posOffset_; }
  const Vector3& rotationOffset() const { return rotOffset_; }
  int activeShakeCount() const { return static_cast<int>(shakes_.size()); }
  // The live shakes, oldest first.
  const std::vector<std::shared_ptr<CameraShakeInstance>>& shakes() const { return shakes_; }
  const Vector3& restPosition() const { return restPos_; }
  const Quaternion& restRotation() const { return restRot_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CaptureRestIfMoved();
  void WritePose();

  std::vector<std::shared_ptr<CameraShakeInstance>> shakes_;
  Vector3 posOffset_{0.0f};
  Vector3 rotOffset_{0.0f};
  Vector3 restPos_{0.0f};
  Quaternion restRot_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 writtenPos_{0.0f};
  Quaternion writtenRot_{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasRest_ = false;
  bool offsetApplied_ = false;
  unsigned nextSeed_ = 1;
};

}  // namespace engine
