#pragma once
// The win screen: hidden until the finish shows it; then its image fades in over a second of
// real time and its texts show the level's time, the level's personal best and the difference to
// the best before this finish ("−0.412" in green, "+1.205" in red, "NEW BEST" when beaten), the
// medal earned from the level's par times and the time of the next one. NextLevel goes on to the
// following scene, or back to the menu after the last one.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class Image;
class Text;
}

namespace game {

class WinScreen : public engine::Component {
 public:
  static inline engine::Ref<WinScreen> Instance;

  engine::Ref<engine::Text> timer;   // the level's time
  engine::Ref<engine::Image> image;  // fades from transparent to opaque
  engine::Ref<engine::Text> best;        // the level's best time (tools and tests read it here)
  engine::Ref<engine::Text> difference;  // this finish against the best before it
  engine::Ref<engine::Text> newBest;     // "NEW BEST", shown when the finish beat the best
  engine::Ref<engine::Text> medal;       // the medal earned ("◆ GOLD"), empty for none
  engine::Ref<engine::Text> nextMedal;   // the next medal and its time

  static constexpr float kFadeSeconds = 1.0f;
  static inline const engine::Vector4 kFaster{0.35f, 0.9f, 0.45f, 1.0f};
  static inline const engine::Vector4 kSlower{1.0f, 0.4f, 0.35f, 1.0f};

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // The finish's result: `seconds` against `previousBest` (0: none before) on level `level`.
  void ShowResult(int level, float seconds, float previousBest);

  void NextLevel();

 private:
  void ShowMedals(int level, float seconds);
  float fade_ = 0.0f;
};

}  // namespace game
