#pragma once
// The player's world (real templates, real physics) plus the held gun under
// the camera rig and the player's fire action wired to it.
#include <string>

#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "../player/player_fixture.h"
#include "weapons/gun.h"
#include "weapons/player_powers.h"
#include "weapons/weapon.h"

namespace game::testing {

class WeaponsWorld : public PlayerWorld {
 protected:
  // A floor, the player, and the held gun (visible) 0.7 m ahead of the eye, aiming down +Z.
  void BuildWithGun(nlohmann::json geometry = nlohmann::json::array()) {
    geometry.push_back(Floor());
    Build(geometry);
    engine::GameObject* rig = engine::GameObject::Find("CameraRig");  // the rig publishes itself in Start
    ASSERT_NE(rig, nullptr);
    engine::GameObject* holder = engine::GameObject::Create("GunHolder");
    holder->transform()->SetParent(rig->transform(), false);
    holder->transform()->SetLocalScale(engine::Vector3(0.25f));
    std::string err;
    auto tmpl = engine::Template::Load("templates/gun.json", err);
    ASSERT_TRUE(tmpl) << err;
    engine::GameObject* g = engine::Instantiate(tmpl, holder->transform());
    ASSERT_NE(g, nullptr);
    gunObject = g;
    weapon = g->GetComponent<Weapon>();
    engine::GameObject* player = body()->gameObject();
    player->SetActive(false);
    powers = player->AddComponent<PlayerPowers>();
    powers->gun = true;
    powers->weapon = weapon;
    player->SetActive(true);
    Settle();
  }

  GameManager* AddGameManager() {
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    return go->AddComponent<GameManager>();
  }

  Gun* gun() const { return Gun::Instance.get(); }
  // One frame with "Fire1" pressed, then released.
  void PressFire() {
    Press("Fire1");
    Frames(1);
    Release("Fire1");
  }

  engine::GameObject* gunObject = nullptr;
  Weapon* weapon = nullptr;
  PlayerPowers* powers = nullptr;
};

}  // namespace game::testing
