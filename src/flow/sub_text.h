#pragma once
// The second message, shown when an enemy dies: a random phrase grows in quickly with a sound and
// a camera shake, and shrinks away half a second later. Only the object's scale animates (the
// text's size follows it).
#include <string>
#include <vector>

#include "flow/main_text.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class AudioSource;
class Text;
}

namespace game {

class SubText : public engine::Component {
 public:
  static inline engine::Ref<SubText> Instance;

  std::vector<std::string> texts;  // level data: the phrases to pick from (at least one)

  void Awake() override;
  void Update() override;

  void PutText();
  void UpSpeed() { speed_ = 30.0f; }
  void DelayRemove() { desiredScale_ = engine::Vector3(0.0f); }

  float speed() const { return speed_; }
  const engine::Vector3& desiredScale() const { return desiredScale_; }
  const engine::Vector3& maxSize() const { return pop_.maxSize; }

 private:
  PopUpText pop_;
  engine::Vector3 desiredScale_{0.0f};
  float speed_ = 2.0f;
};

}  // namespace game
