#pragma once
// The player's world (real templates, real physics) with the first-person sword
// rig of data/templates/sword_rig.json under the shaking camera, a hit marker,
// and a small test enemy: a root on layer "Enemy" that takes the hits, a torso
// with its own rigid body (and a head on it), and an arm with another body.
#include <string>
#include <utility>
#include <vector>

#include "../player/player_fixture.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "platform/fx/animator.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "weapons/damageable.h"
#include "weapons/hitmarker.h"
#include "weapons/loose_sword.h"
#include "weapons/player_sword.h"
#include "weapons/sword.h"

namespace game::testing {

// Records every hit, with the player's velocity at that moment.
class TestEnemy : public engine::Component, public Damageable {
 public:
  struct Hit {
    int damage;
    engine::Vector3 pos;
    engine::Vector3 playerVelocity;
  };
  void Damage(int damage, engine::Vector3 damagePos) override {
    engine::Vector3 v(0.0f);
    if (engine::Rigidbody* body = PlayerLink::rb.get()) v = body->velocity();
    hits.push_back({damage, damagePos, v});
  }
  engine::Transform* GetTorso() override { return torso.get(); }

  engine::Ref<engine::Transform> torso;
  std::vector<Hit> hits;
};

class SwordWorld : public PlayerWorld {
 protected:
  // A floor, the player at the origin looking down +Z, the sword rig under the camera.
  void BuildWithSword(nlohmann::json geometry = nlohmann::json::array()) {
    geometry.push_back(Floor());
    Build(geometry);
    engine::GameObject* cam = engine::GameObject::Find("CameraRig/Main Camera");
    ASSERT_NE(cam, nullptr);
    if (!cam->GetComponent<engine::CameraShaker>()) cam->AddComponent<engine::CameraShaker>();
    std::string err;
    auto rigTemplate = engine::Template::Load("templates/sword_rig.json", err);
    ASSERT_TRUE(rigTemplate) << err;
    rig = engine::Instantiate(rigTemplate, cam->transform());
    ASSERT_NE(rig, nullptr);
    engine::GameObject* marker = engine::GameObject::Create("Hitmarker");
    marker->AddComponent<Hitmarker>();
    Settle();
  }

  // An enemy whose torso centre stands at `pos`: torso and head on one body, an arm on its own body.
  TestEnemy* AddEnemy(engine::Vector3 pos, float torsoMass = 40.0f) {
    engine::GameObject* root = engine::GameObject::Create("Enemy");
    root->SetLayer(Layer("Enemy"));
    root->transform()->SetPosition(pos);
    auto* enemy = root->AddComponent<TestEnemy>();

    engine::GameObject* torso = Part("Torso", root, {0, 0, 0});
    torso->AddComponent<engine::BoxCollider>()->size = {0.6f, 0.8f, 0.35f};
    Body(torso, torsoMass);
    engine::GameObject* head = Part("Head", torso, {0, 0.6f, 0});
    head->AddComponent<engine::SphereCollider>()->radius = 0.2f;
    engine::GameObject* arm = Part("Arm", root, {0.45f, 0, 0});
    arm->AddComponent<engine::BoxCollider>()->size = {0.15f, 0.7f, 0.15f};
    Body(arm, 5.0f);
    enemy->torso = torso->transform();
    return enemy;
  }

  Sword* sword() const { return Sword::Instance.get(); }
  engine::Animator* animator() const { return sword()->animator(); }
  std::string State() const { return animator()->GetCurrentStateName(); }

  // Hands the sword over and waits for the rig to rest in "Idle".
  void HoldSword() {
    sword()->Pickup();
    for (int i = 0; i < 60 && State() != "Idle"; ++i) Frames(1);
    ASSERT_EQ(State(), "Idle");
  }
  // One frame with `name` pressed, then released.
  void Tap(const std::string& name) {
    Press(name);
    Frames(1);
    Release(name);
  }
  // Frames until the rig is back in "Idle" (at most two seconds).
  void UntilIdle() {
    for (int i = 0; i < 100 && State() != "Idle"; ++i) Frames(1);
  }

  engine::GameObject* rig = nullptr;

 private:
  engine::GameObject* Part(const std::string& name, engine::GameObject* parent, engine::Vector3 local) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(Layer("Enemy"));
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go;
  }
  static void Body(engine::GameObject* go, float mass) {
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->mass = mass;
    body->useGravity = false;
  }
};

}  // namespace game::testing
