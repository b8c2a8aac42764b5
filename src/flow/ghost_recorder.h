#pragma once
// Records the player's path through the level at every fixed step while the level is in play:
// the body's position, where the view looks, how tall the body stands and whether a rewind pulls
// it. When the level ends at the finish and the run's time beats the level's stored ghost (or no
// usable ghost is stored), the recording becomes the level's ghost (GhostStore). Dying keeps
// nothing. One per level, in the level's flow objects.
#include <string>

#include "flow/ghost_file.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class GhostRecorder : public engine::Component {
 public:
  static inline engine::Ref<GhostRecorder> Instance;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;  // notices the end of the level

  const GhostRecording& recording() const { return recording_; }
  // The level ended (finish or death); nothing is recorded any more.
  bool ended() const { return ended_; }
  // The finish wrote this run's path as the level's ghost.
  bool stored() const { return stored_; }

  // Where the player is now, as a sample.
  static GhostSample CurrentPose();

 private:
  void Finished();

  GhostRecording recording_;
  bool ended_ = false;
  bool stored_ = false;
  bool tooLong_ = false;
};

}  // namespace game
