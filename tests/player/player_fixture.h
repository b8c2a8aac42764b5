#pragma once
// A live world with the player's real components (from data/templates) and
// real physics, driven by injected input one physics step per frame.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "player/move_camera.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"

namespace game::testing {

// One frame of 0.02 s runs exactly one physics step.
constexpr float kStep = 0.02f;

inline nlohmann::json Box(const std::string& name, engine::Vector3 pos, engine::Vector3 size,
                          engine::Vector3 euler = engine::Vector3(0.0f), const std::string& layer = "Ground") {
  return {{"name", name},
          {"layer", layer},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {euler.x, euler.y, euler.z}}}},
          {"components", nlohmann::json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}

// A flat floor whose top is at y = 0.
inline nlohmann::json Floor() { return Box("Floor", {0, -0.5f, 0}, {200, 1, 200}); }

class PlayerWorld : public sbtest::EngineTest {
 protected:
  // The body's centre stands 1.5 m above the floor it rests on.
  static constexpr float kHalfHeight = 1.5f;



  // Builds the scene: the player (template) at `spawn`, its camera rig, and `geometry`.
  void Build(const nlohmann::json& geometry, engine::Vector3 spawn = {0, kHalfHeight, 0}) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"template", "templates/player.json"},
                       {"name", "Player"},
                       {"transform", {{"position", {spawn.x, spawn.y, spawn.z}}}}});
    objects.push_back({{"template", "templates/camera_rig.json"}, {"name", "CameraRig"}});
    for (const auto& g : geometry) objects.push_back(g);
    nlohmann::json scene = {{"objects", objects}};
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "test-scene", *engine::World::Get().activeScene(), error))
        << error;
    ASSERT_NE(body(), nullptr);
  }

  PlayerMovement* body() const { return PlayerMovement::Instance.get(); }
  PlayerInput* input() const { return PlayerInput::Instance.get(); }
  MoveCamera* cam() const { return MoveCamera::Instance.get(); }
  engine::Rigidbody* rb() const { return body()->rb; }
  // The simulated position (the body is interpolated: between steps its transform shows a blend
  // up to one step behind, which is what the camera follows).
  engine::Vector3 pos() const { return rb()->position(); }
  engine::Vector3 vel() const { return body()->GetVelocity(); }

  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame();
      engine::World::Get().Frame(dt);
    }
  }
  // Frames until the body rests on the floor (grounded, vertical speed near zero).
  void Settle(int maxFrames = 200) {
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1);
      if (body()->grounded && std::fabs(vel().y) < 0.05f && i > 5) return;
    }
  }

  engine::InputSource& keys() { return engine::Input::Source("test"); }
  void Axis(const std::string& name, float v) { keys().SetAxis(name, v); }
  void Press(const std::string& name) { keys().Press(name); }
  void Release(const std::string& name) { keys().Release(name); }

  static int Layer(const std::string& name) { return engine::LayerMask::NameToLayer(name); }
};

}  // namespace game::testing
