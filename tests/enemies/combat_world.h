#pragma once
// The player's world (real templates, real physics, one physics step per frame) with the shipped
// enemy templates beside it: the melee grunt, the archer, the gunman and the arrow.
#include <string>

#include <nlohmann/json.hpp>

#include "../player/player_fixture.h"
#include "enemies/player.h"
#include "enemies/player_controller.h"
#include "enemies/rigid_enemy.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"

namespace game::testing {

inline nlohmann::json At(const std::string& tmpl, const std::string& name, engine::Vector3 pos, float yaw = 0.0f) {
  return {{"template", tmpl},
          {"name", name},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, yaw, 0}}}}};
}

class CombatWorld : public PlayerWorld {
 public:  // the lookups serve other fixtures too
  static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
  static Player* Actor(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<Player>() : nullptr;
  }
  static RigidEnemy* Body(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<RigidEnemy>() : nullptr;
  }
  static PlayerController* Brain(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<PlayerController>() : nullptr;
  }
  static std::shared_ptr<engine::Template> Load(const std::string& path) {
    std::string err;
    auto t = engine::Template::Load(path, err);
    EXPECT_TRUE(t) << err;
    return t;
  }
  // Horizontal distance from the enemy's pelvis to the player's body.
  float Gap(const std::string& enemy) const {
    engine::Vector3 d = Body(enemy)->root->position() - pos();
    d.y = 0.0f;
    return engine::Magnitude(d);
  }
};

}  // namespace game::testing
