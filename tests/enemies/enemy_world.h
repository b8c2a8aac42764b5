/*
 * Builds small enemy scenes from JSON and steps them frame by frame. The free functions only
 * return object descriptions; nothing exists until a test passes a list of them to Build, which
 * loads them into the active scene. The test then advances time with Frames or Seconds and reaches
 * objects through lookups by name, so names within a scene should be unique.
 */
#pragma once
// A live world for enemy tests: project data (layers, templates), real physics, and scenes
// built from JSON with the shipped enemy templates. One frame of 0.02 s runs one physics step.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enemies/ik_enemy.h"
#include "enemies/player.h"
#include "enemies/rigid_enemy.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"

namespace game::testing {

// At this step one second is 50 frames.
constexpr float kEnemyStep = 0.02f;

// The position is the centre of the box, so a box of height 1 at y = -0.5 has its top at 0. The
// size goes to the collider and the transform's scale is left alone.
inline nlohmann::json GroundBox(const std::string& name, engine::Vector3 pos, engine::Vector3 size,
                                engine::Vector3 euler = engine::Vector3(0.0f), const std::string& layer = "Ground") {
  return {{"name", name},
          {"layer", layer},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {euler.x, euler.y, euler.z}}}},
          {"components", nlohmann::json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}

// A flat floor whose top is at y = 0.
inline nlohmann::json FlatFloor() { return GroundBox("Floor", {0, -0.5f, 0}, {100, 1, 100}); }

// Name, position and yaw are given beside the template so that several enemies from one template
// can be placed and found separately.
inline nlohmann::json EnemyAt(const std::string& name, engine::Vector3 pos, float yaw = 0.0f,
                              const std::string& tmpl = "templates/enemy.json") {
  return {{"template", tmpl},
          {"name", name},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, yaw, 0}}}}};
}

// A world of the project's data, every engine global reset before and after (sbtest::EngineTest).
class EnemyWorld : public sbtest::EngineTest {
 protected:

  // A load failure is reported with the loader's own error text.
  void Build(const std::vector<nlohmann::json>& objects) {
    nlohmann::json scene = {{"objects", nlohmann::json(objects)}};
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "enemy-test", *engine::World::Get().activeScene(), error))
        << error;
  }

  static void Frames(int n, float dt = kEnemyStep) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(dt);
  }
  // Adding 0.5 before the cut to int rounds to the nearest frame: 0.036 s / 0.02 = 1.8 gives 2
  // frames, where plain truncation would give 1.
  static void Seconds(float s, float dt = kEnemyStep) { Frames(static_cast<int>(s / dt + 0.5f), dt); }

  static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
  // Like the two lookups below, this gives null both when no object has the name and when the
  // object lacks the component.
  static RigidEnemy* Body(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<RigidEnemy>() : nullptr;
  }
  static IkEnemy* Legs(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<IkEnemy>() : nullptr;
  }
  static Player* Actor(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<Player>() : nullptr;
  }
};

}  // namespace game::testing
