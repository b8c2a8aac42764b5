#pragma once
// The full run on a level's HUD, under the level timer: the run's clock ("RUN 01:23:456") and,
// for this level, the best full run's split to beat ("BEST 01:20:000") until the level is
// finished, then this run's split against it ("−0.412" green, "+1.205" red). Hidden outside a
// full run.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class RunSplits : public engine::Component {
 public:
  engine::Ref<engine::Text> clock;  // the run's time
  engine::Ref<engine::Text> split;  // the split to beat, then the difference

  void Start() override;
  void Update() override;

 private:
  void Refresh();
};

}  // namespace game
