#pragma once
// A fresh game for flow tests: the project's data and scene list, an empty stored-preferences
// folder of its own, a reset splitter record, injected input merged every frame, the log kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/auto_splitter_data.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"

namespace game::testing {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetDataPath(SB_DATA_DIR);
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::InitProjectData(error)) << error;
    engine::World::Get().Shutdown();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::Random::InitState(1);
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-flow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefsDir = pattern;
    engine::Prefs::SetFolder(prefsDir.string());
    AutoSplitterData::Record() = AutoSplitterRecord{};
    logToken_ = engine::Log::AddListener([this](engine::Log::Level, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    engine::Log::RemoveListener(logToken_);
    engine::Input::Reset();
    engine::World::Get().Shutdown();
    engine::Time::Reset();
    engine::Prefs::SetFolder(prefsDir.string());  // drop what is in memory unwritten
    std::filesystem::remove_all(prefsDir);
    engine::Prefs::SetFolder(engine::Prefs::DefaultFolder());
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

  std::filesystem::path prefsDir;
  std::vector<std::string> log;

 private:
  int logToken_ = 0;
};

}  // namespace game::testing
