#pragma once
// A fresh world for the audio components: scenes loaded from JSON text, and the
// null audio back end unless a test records what it plays.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_system.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "support/engine_fixture.h"

namespace audiotest {

class AudioWorld : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    engine::AudioSystem::Get().SelectBackend(engine::AudioBackend::Null);
  }
  static bool Load(const nlohmann::json& objects, std::string& error) {
    nlohmann::json scene = {{"objects", objects}};
    return engine::SceneLoader::LoadSceneText(scene.dump(), "test-scene", *engine::World::Get().activeScene(), error);
  }
  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(dt);
  }
  static engine::GameObject* Find(const std::string& path) {
    return engine::World::Get().activeScene()->FindByPath(path);
  }
};

}  // namespace audiotest
