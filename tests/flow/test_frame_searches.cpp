// Nothing that runs every frame searches the whole world: levels with enemies (each with its own
// world-space health bar canvas), the HUD, the input layer's per-frame look at the UI and the
// touch controls' buttons are all run for a while, and the count of objects walked by searches
// must not move.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_devices.h"

namespace game::testing {
namespace {

using FrameSearchTest = FlowTest;

TEST_F(FrameSearchTest, AFrameOfALevelWithEnemiesAndItsUiWalksNoObjects) {
  engine::World::Hooks hooks;
  hooks.beginFrame = [] {
    engine::InputDevices::BeginFrame(engine::Time::unscaledDeltaTime);
    engine::Input::BeginFrame();
  };
  const int id = engine::World::Get().AddHooks(hooks);
  engine::InputDevices::forceTouchControls = true;  // the on-screen buttons ask what shows, too
  for (const char* level : {"Level7", "Level9"}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(Load(level));
    Frames(10);
    const std::size_t before = engine::ObjectsWalked();
    Frames(30);
    EXPECT_EQ(engine::ObjectsWalked(), before) << "objects walked by searches in 30 frames";
  }
  engine::InputDevices::forceTouchControls = false;
  engine::World::Get().RemoveHooks(id);
}

}  // namespace
}  // namespace game::testing
