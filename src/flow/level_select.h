#pragma once
// The menu's level list: one text per level shows its stored time ("空" when never finished),
// refreshed each time the list is shown; LoadLevel(i) starts level i.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class LevelSelect : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Text>> times;  // one per level, in level order

  void OnEnable() override;
  // Loads the scene at build index i + 1 (level i).
  void LoadLevel(int i);
};

}  // namespace game
