// The level timer and the fixed step: a finish found by a step stores the step's own time, so the
// same run gives the same time at every frame rate.
#include <gtest/gtest.h>

#include <vector>

#include "flow/timer.h"
#include "flow_fixture.h"
#include "platform/data/registry.h"

namespace game {

// Ends the count in its `at`-th step, as the finish does (catch up, then stop).
class TimerStepFinish : public engine::Component {
 public:
  int at = 0;
  int steps = 0;
  void FixedUpdate() override {
    if (++steps != at) return;
    if (Timer* t = Timer::Instance.get()) {
      t->CatchUp();
      t->Stop();
    }
  }
};
SB_REGISTER_COMPONENT(TimerStepFinish, engine::Component) {}

namespace testing {
namespace {

class TimerStepTest : public FlowTest {};

TEST_F(TimerStepTest, AFinishInAStepStoresTheStepsTimeAtEveryRate) {
  for (const int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    engine::World::Get().Shutdown();
    engine::Time::Reset();
    engine::World::Get().ResetToEmptyScene();
    engine::GameObject::Create("Timer")->AddComponent<Timer>();
    engine::GameObject::Create("Finish")->AddComponent<TimerStepFinish>()->at = 137;
    Frames(rate * 4, 1.0f / static_cast<float>(rate));
    EXPECT_NEAR(Timer::Instance->timer, 137 * 0.02f, 1e-4f) << "the finish's step, not its frame";
  }
}

}  // namespace
}  // namespace testing
}  // namespace game
