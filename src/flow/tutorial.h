#pragma once
// The level's hint line. One hint shows at a time: the text the level's data gives it (AddText
// from buttons, animation events, delayed calls) and the level's own hint objects (a text object
// named "Hint <something>", woken by a trigger or a call) take turns, the newest wins and the one
// before it goes, done.
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class Tutorial : public engine::Component {
 public:
  static inline engine::Ref<Tutorial> Instance;
  static constexpr const char* kHintPrefix = "Hint ";

  engine::Ref<engine::Text> text;

  void Awake() override { Instance = this; }
  void Start() override;
  void Update() override;
  // Shows `value` as the hint; a hint object on screen goes.
  void AddText(const std::string& value);

 private:
  void HideHintsBut(const engine::GameObject* keep);
  std::vector<engine::Ref<engine::GameObject>> hints_;
  std::set<const engine::GameObject*> shown_;  // the hint objects up last frame
};

}  // namespace game
