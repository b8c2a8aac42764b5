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

// What the two pop-up messages share: their text, sound and full size, taken when they wake,
// shrunk to nothing until a message is put up.
struct PopUpText {
  engine::Ref<engine::Text> textMesh;
  engine::Ref<engine::AudioSource> audio;
  engine::Vector3 maxSize{1.0f};
  float fontSize = 0.0f;  // the text's size at full scale

  void Wake(engine::Component& owner);
  // The text's size to the scale its object shows now.
  void Follow(engine::Component& owner) const;
};

class MainText : public engine::Component {
 public:
  static inline engine::Ref<MainText> Instance;

  void Awake() override;
  void Update() override;

  // Shows `text` at full size at once; it barely shrinks for 0.6 s, then collapses.
  void PutText(const std::string& text);
  void UpSpeed() { speed_ = 30.0f; }

  float speed() const { return speed_; }
  const engine::Vector3& maxSize() const { return pop_.maxSize; }

 private:
  PopUpText pop_;
  float speed_ = 2.0f;
};

// Sizes `text` to the scale its object shows (scale.y of `full`), so a scaled message shrinks as
// a whole; the UI lays out only the rectangle by the object's scale.
void FollowScale(engine::Text* text, float fontSizeAtFull, const engine::Vector3& scale, const engine::Vector3& full);

}  // namespace game
