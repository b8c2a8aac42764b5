#pragma once
// The ghost of the level's best run: a translucent figure that runs the stored path (GhostStore)
// alongside the player from the level's first frame, on the layer "Ghost", with no collider, so
// nothing collides with it and no ray, bullet or blade finds it. It keeps step with the level's
// fixed steps and is blended between them as the player's own body is, so it moves smoothly at
// any frame rate and stands exactly where the recorded body stood at the same moment of the run.
// The "Ghost" setting (GameState) hides it. A stored ghost that cannot be used is ignored with
// one log line.
#include "flow/ghost_file.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Transform;
}

namespace game {

class Ghost : public engine::Component {
 public:
  static inline engine::Ref<Ghost> Instance;

  // Level data
  engine::Ref<engine::GameObject> figure;  // the visible part; shown only while a ghost runs
  engine::Ref<engine::Transform> body;     // its body, scaled along y as the recorded body stood
  engine::Ref<engine::Transform> head;     // turned by the recorded view's pitch
  static constexpr float kEyeHeight = 0.8f;  // the head's height over the centre, per unit of body scale

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  // Runs `recording` from the level's start on (the stored ghost, or a test's).
  void Run(GhostRecording recording);
  // The setting: shows or hides the figure (a ghost keeps its place in the run while hidden).
  void SetShown(bool on);

  bool hasGhost() const { return hasGhost_; }
  bool visible() const;
  const GhostRecording& recording() const { return recording_; }
  // Where in the recording the figure stands now, in fixed steps since the level started.
  double Place() const;

 private:
  void Pose();
  void UpdateFigure();

  GhostRecording recording_;
  bool hasGhost_ = false;
  bool shown_ = true;
  long long steps_ = 0;
};

}  // namespace game
