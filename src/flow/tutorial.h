#pragma once
// A text the level's data (buttons, animation events, delayed calls) can replace.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class Tutorial : public engine::Component {
 public:
  static inline engine::Ref<Tutorial> Instance;

  engine::Ref<engine::Text> text;

  void Awake() override { Instance = this; }
  void AddText(const std::string& value);
};

}  // namespace game
