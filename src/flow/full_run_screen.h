#pragma once
// The full run's final screen, in the menu: shown when the menu is reached after the last level of
// a full run. It lists the total and each level's split with its difference to the best run before
// this one (green faster, red slower), and "NEW BEST" when the run beat it. Its rows are made from
// the scene list when the menu loads. Reaching the menu in the middle of a run ends that run.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Template;
class Text;
}  // namespace engine

namespace game {

class FullRunScreen : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::GameObject> panel;  // the screen itself, hidden unless a run just ended
  engine::Ref<engine::Text> total;        // "TOTAL 12:34:567"
  engine::Ref<engine::Text> verdict;      // "NEW BEST" or the difference of the total
  engine::Ref<engine::GameObject> rows;   // where the split rows go (laid out each frame)
  std::shared_ptr<engine::Template> row;  // one split row: texts "Name", "Split", "Difference"
  std::vector<engine::Ref<engine::GameObject>> hides;  // what the screen covers while it is up

  void Awake() override;
  void Update() override;

  // Closes the screen and shows the menu again.
  void Close();
  // Places the rows for the screen's shape.
  void Layout();

 private:
  std::vector<engine::Ref<engine::GameObject>> lines_;
};

}  // namespace game
