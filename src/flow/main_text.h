#pragma once
// The message naming a power when the player collects a pickup: it pops up at full size with a
// sound, hangs for a moment, then collapses. Only the object's scale animates (the text's size
// follows it); at scale zero nothing shows.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class AudioSource;
class Text;
}

namespace game {

class MainText : public engine::Component {
 public:
  static inline engine::Ref<MainText> Instance;

  void Awake() override;
  void Update() override;

  // Shows `text` at full size at once; it barely shrinks for 0.6 s, then collapses.
  void PutText(const std::string& text);
  void UpSpeed() { speed_ = 30.0f; }

  float speed() const { return speed_; }
  const engine::Vector3& maxSize() const { return maxSize_; }

 private:
  engine::Ref<engine::Text> textMesh_;
  engine::Ref<engine::AudioSource> audio_;
  engine::Vector3 maxSize_{1.0f};
  float speed_ = 2.0f;
  float fontSize_ = 0.0f;  // the text's size at full scale
};

// Sizes `text` to the scale its object shows (scale.y of `full`), so a scaled message shrinks as
// a whole; the UI lays out only the rectangle by the object's scale.
void FollowScale(engine::Text* text, float fontSizeAtFull, const engine::Vector3& scale, const engine::Vector3& full);

}  // namespace game
