// A melee weapon's strikes on the player, on real physics with the player's sword rig: the speed a
// strike needs, the rest after it, and the block that stops a strike from the front only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../weapons/sword_world.h"
#include "enemies/damage_player.h"
#include "flow/game_manager.h"
#include "flow/pp_controller.h"
#include "platform/render/post_process_profile.h"
#include "player/player_status.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class DamagePlayerTest : public SwordWorld {
 protected:
  void SetUp() override {
    SwordWorld::SetUp();
    BuildWithSword();
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    status = GameObject::Create("Player Status")->AddComponent<PlayerStatus>();
    GameObject* pp = GameObject::Create("PP");
    pp->SetActive(false);
    fx = pp->AddComponent<PPController>();
    std::string err;
    profile = engine::PostProcessProfile::Load("postprocess/Level.json", err);
    fx->pp = profile;
    pp->SetActive(true);
    sparks = Fx("Sparks");
    blood = Fx("Blood");
    HoldSword();
  }
  void TearDown() override {
    if (fx) fx->StopRewind();
    SwordWorld::TearDown();
  }
  std::shared_ptr<engine::Template> Fx(const std::string& name) {
    std::string err;
    auto t = engine::Template::FromText("{\"name\": \"" + name + "\"}", name, err);
    EXPECT_TRUE(t) << err;
    return t;
  }
  // A 2 kg blade 1.5 m in front of the player's chest, flying at it at `speed`; its wielder's
  // torso stands at `attacker`.
  DamagePlayer* Strike(float speed, Vector3 attacker) {
    GameObject* torso = GameObject::Create("Attacker Torso");
    torso->transform()->SetPosition(attacker);
    GameObject* blade = GameObject::Create("Blade");
    blade->SetLayer(Layer("Enemy"));
    blade->SetActive(false);
    blade->transform()->SetPosition(pos() + Vector3(0, 0, 1.5f));
    blade->AddComponent<engine::BoxCollider>()->size = {0.1f, 0.1f, 0.9f};
    auto* body = blade->AddComponent<engine::Rigidbody>();
    body->mass = 2.0f;
    body->useGravity = false;
    body->collisionDetectionMode = engine::CollisionDetectionMode::ContinuousDynamic;
    auto* hurt = blade->AddComponent<DamagePlayer>();
    hurt->blood = blood;
    hurt->swordHit = sparks;
    hurt->swordTip = blade->transform();
    hurt->enemyTorso = torso->transform();
    blade->SetActive(true);
    body->SetVelocity(Vector3(0, 0, -speed));
    return hurt;
  }
  // Frames until the camera is still again (at most two seconds).
  void UntilStill() {
    for (int i = 0; i < 100 && engine::CameraShaker::Instance->activeShakeCount() > 0; ++i) Frames(1);
  }
  // Frames until the blade has met the player (at most a second).
  void UntilStruck(DamagePlayer* hurt) {
    for (int i = 0; i < 50 && hurt->ready(); ++i) Frames(1);
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
      if (go->name == name && !go->IsDestroyPending()) ++n;
    return n;
  }

  static void Clear(const std::vector<std::string>& names) {
    const std::vector<GameObject*> roots = engine::World::Get().activeScene()->rootObjects();
    for (GameObject* go : roots)
      for (const std::string& n : names)
        if (go->name == n) engine::Destroy(go);
  }

  PlayerStatus* status = nullptr;
  PPController* fx = nullptr;
  std::shared_ptr<engine::PostProcessProfile> profile;
  std::shared_ptr<engine::Template> sparks, blood;
};

TEST_F(DamagePlayerTest, AStrikeHurtsFromTenMetresASecondAndThenRestsHalfASecond) {
  struct Case {
    float speed;
    bool hurts;
  } cases[] = {{9.9f, false}, {10.0f, true}};
  rb()->isKinematic = true;  // held still: the relative speed is the blade's own
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    status->ResetStatus();
    UntilStill();
    DamagePlayer* hurt = Strike(c.speed, pos() + Vector3(3, 0, 0));
    for (int i = 0; i < 12 && hurt->ready(); ++i) Frames(1);  // 0.24 s: the blade meets the player at either speed
    Frames(1);
    EXPECT_EQ(status->hp, c.hurts ? 60 : 100);
    EXPECT_EQ(!hurt->ready(), c.hurts) << "a graze does not start the rest";
    EXPECT_EQ(Count("Blood"), c.hurts ? 1 : 0);
    EXPECT_EQ(engine::CameraShaker::Instance->activeShakeCount(), c.hurts ? 1 : 0);
    if (c.hurts) {
      Frames(22);
      EXPECT_FALSE(hurt->ready()) << "still resting at 0.46 s";
      Frames(4);
      EXPECT_TRUE(hurt->ready()) << "ready again just after 0.5 s";
    }
    engine::Destroy(hurt->gameObject());
    Frames(30);  // the rest runs out; the blood and the shake are left to fade
    Clear({"Blood", "Attacker Torso"});
    Frames(1);
  }
}

TEST_F(DamagePlayerTest, ABlockStopsAStrikeFromTheFrontOnlyYetStillShakesAndRests) {
  struct Case {
    const char* from;
    Vector3 attacker;  // relative to the player, who looks down +Z
    bool blocked;
  } cases[] = {{"ahead", {0, 0, 3}, true}, {"40 degrees off", {2.0f, 0, 2.4f}, true},
               {"the side", {3, 0, 0}, false}, {"behind", {0, 0, -3}, false}};
  Press("Fire2");
  Frames(2);
  ASSERT_TRUE(sword()->IsBlocking());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    status->ResetStatus();
    fx->StopRewind();
    UntilStill();
    DamagePlayer* hurt = Strike(20.0f, pos() + c.attacker);
    UntilStruck(hurt);
    ASSERT_FALSE(hurt->ready()) << "it struck";
    EXPECT_EQ(status->hp, c.blocked ? 100 : 60);
    EXPECT_EQ(Count("Sparks"), c.blocked ? 1 : 0);
    EXPECT_EQ(Count("Blood"), c.blocked ? 0 : 1);
    EXPECT_EQ(profile->chromaticAberration.enabled, c.blocked) << "the block flashes the screen";
    EXPECT_EQ(engine::CameraShaker::Instance->activeShakeCount(), 1);
    engine::Destroy(hurt->gameObject());
    Clear({"Blood", "Sparks", "Attacker Torso"});
    Frames(30);
  }
}

}  // namespace
}  // namespace game::testing
