#pragma once
// A fresh game for flow tests (the engine fixture: the project's data, a stored-preferences folder
// of the test's own, every engine global reset) plus a reset splitter record, injected input merged
// every frame, no full run going, and the log kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/auto_splitter_data.h"
#include "flow/full_run.h"
#include "flow/debug1.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace game::testing {

class FlowTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    prefsDir = engine::Prefs::Folder();
    AutoSplitterData::Record() = AutoSplitterRecord{};
    FullRun::Reset();
    Debug1::fpsOn = Debug1::speedOn = false;  // the console's readouts last the run
    logToken_ = engine::Log::AddListener([this](engine::Log::Level, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    engine::Log::RemoveListener(logToken_);
    EngineTest::TearDown();
  }

  static bool Load(const std::string& scene) {
    std::string error;
    const bool ok = engine::World::Get().LoadSceneNow(scene, engine::SceneManager::GetBuildIndexByName(scene), &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame();
      engine::World::Get().Frame(dt);
    }
  }
  // A button held for one frame.
  static void Tap(const std::string& button) {
    engine::Input::Source("test").Press(button);
    Frames(1);
    engine::Input::Source("test").Release(button);
    Frames(1);
  }
  // By path in the active scene, inactive objects too.
  static engine::GameObject* Find(const std::string& path) {
    return engine::World::Get().activeScene()->FindByPath(path);
  }
  static std::string ActiveScene() { return engine::World::Get().activeScene()->name(); }
  bool Logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::string prefsDir;
  std::vector<std::string> log;

 private:
  int logToken_ = 0;
};

}  // namespace game::testing
