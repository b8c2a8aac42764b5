#pragma once
// Chain IK by forward-and-backward reaching (FABRIK). The component sits on the
// tip bone (foot or hand); the chain is the tip and its `chainLength` parents.
// Every LateUpdate, while `solve` is on and a target is set, it bends the chain so
// the tip reaches the target (or points straight at it when it is out of reach),
// keeping every bone's length, optionally bending toward a pole. It only writes
// transforms, so kinematic bone bodies follow by themselves. A tip already within `delta` of the
// target (and a pole that has not moved about the chain) is left alone. Each bone is turned so that
// both its direction and the plane it bends in match the new pose: bones never spin about
// their own axis, however far the chain swings from where it started.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {

class Transform;

class FabrikSolver : public Component {
 public:
  // Level data
  int chainLength = 2;          // bones between the chain's top and the tip
  Ref<Transform> target;        // where the tip should be
  Ref<Transform> pole;          // optional: the chain bends toward it
  int iterations = 10;          // reaching passes per frame at most
  float delta = 0.001f;         // stop once the tip is this close to the target (metres)
  bool solve = true;            // off: the chain is left to animation or physics
  bool matchTargetRotation = false;  // also turn the tip bone as the target turns

  // Sum of the bone lengths, measured from the pose the chain had when first solved.
  float TotalChainLength();
  // The chain top to tip (chainLength + 1 transforms); empty until initialised.
  const std::vector<Transform*>& bones();
  // Measures the chain again from its current pose (after re-rigging or rescaling).
  void Init();
  // One solve now (LateUpdate calls it every frame).
  void Solve();

  void Awake() override;
  void LateUpdate() override;

 private:
  Quaternion RootRotation() const;
  bool ChainIntact() const;

  std::vector<Transform*> bones_;
  std::vector<Ref<Transform>> boneRefs_;
  std::vector<float> lengths_;
  std::vector<Vector3> startDirs_;        // bone i to bone i+1, in the root's frame
  std::vector<Vector3> startSides_;       // normal of the plane bone i bends in, in the root's frame
  std::vector<Quaternion> startRots_;     // bone rotations, in the root's frame
  Quaternion startTargetRot_{1.0f, 0.0f, 0.0f, 0.0f};  // in the root's frame
  Ref<Transform> root_;                   // parent of the chain's top (may be empty)
  std::vector<Vector3> points_;
  std::vector<Vector3> dirs_;             // scratch: the solved bone vectors, in the root's frame
  float total_ = 0.0f;
  int builtLength_ = -1;
  bool solved_ = false;            // solved at least once since Init
  Vector3 solvedPole_{0.0f};       // the pole about the chain's top, in the root's frame, then
  Transform* builtTarget_ = nullptr;
};

}  // namespace engine
