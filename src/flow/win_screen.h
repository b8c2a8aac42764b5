#pragma once
// The win screen: hidden until the finish shows it; then its image fades in over a second of
// real time and its text shows the level's time. NextLevel goes on to the following scene, or
// back to the menu after the last one.
#include "platform/core/component.h"
#include "platform/core/object.h"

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

  static constexpr float kFadeSeconds = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void NextLevel();

 private:
  float fade_ = 0.0f;
};

}  // namespace game
