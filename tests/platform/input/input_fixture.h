/*
 * Gives input tests a known start: the scene and the input state are emptied, the devices loaded
 * and the screen size fixed, then all shut down again afterwards. Tests inject device events, call
 * Frame, and read the outcome from Input.
 */
#pragma once
// Devices loaded from data/input.json, a 1920x1080 window and a frame step for input tests.
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_devices.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace sbtest {

class InputDevicesTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    engine::Application::SetDataPath(SB_DATA_DIR);
    engine::World::Get().ResetToEmptyScene();
    engine::Input::Reset();
    std::string err;
    ASSERT_TRUE(engine::InputDevices::Init(&err)) << err;
    engine::InputDevices::SetScreenSize(1920, 1080);
  }
  void TearDown() override {
    engine::InputDevices::forceTouchControls = false;
    engine::InputDevices::Shutdown();
    engine::World::Get().Shutdown();
    engine::UISystem::Shutdown();
    engine::Input::Reset();
    sbtest::EngineTest::TearDown();
  }
  // Devices go first: stick look motion is worked out from dt there, and Input has to merge it in
  // this same frame.
  void Frame(float dt = 1.0f / 60.0f) {
    engine::InputDevices::BeginFrame(dt);
    engine::Input::BeginFrame();
  }
};

}  // namespace sbtest
