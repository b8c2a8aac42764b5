// Arrows on real physics: the player hurt unless blocking while facing the arrow, an enemy hurt
// for 100, an arrow in the ground kept silent for 5 s with debris like the ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../weapons/sword_world.h"
#include "combat_world.h"
#include "enemies/arrow.h"
#include "enemies/destroy_object.h"
#include "flow/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/player_status.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Adds what an arrow's hit needs to the player's sword world: a game manager, a player status and
// the arrow template.
class ArrowTest : public SwordWorld {
 protected:
  void SetUp() override {
    SwordWorld::SetUp();
    BuildWithSword();
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    status = GameObject::Create("Player Status")->AddComponent<PlayerStatus>();
    arrowTemplate = CombatWorld::Load("templates/arrow.json");
    HoldSword();
    // Hits cannot push a kinematic body, so pos() stays the same from one case to the next.
    rb()->isKinematic = true;
  }
  // The shipped arrow at `from`, flying straight (no gravity) at `speed` toward `to`.
  engine::Ref<GameObject> Shoot(Vector3 from, Vector3 to, float speed = 25.0f) {
    // The two points must differ, or there is no direction to face or fly in. A speed of 0 leaves
    // the arrow hanging at its start, still facing the target.
    GameObject* go = engine::Instantiate(arrowTemplate, from, engine::LookRotation(to - from));
    auto* body = go->GetComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->SetVelocity(engine::Normalized(to - from) * speed);
    // A Ref turns false once its object is destroyed, which is how the tests' loops notice that an
    // arrow is gone.
    return engine::Ref<GameObject>(go);
  }
  // Looks at root objects only, and skips those already marked for destruction, which stay in the
  // list until they are removed.
  static int Named(const std::string& name) {
    int n = 0;
    for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
      if (go->name == name && !go->IsDestroyPending()) ++n;
    return n;
  }

  PlayerStatus* status = nullptr;
  std::shared_ptr<engine::Template> arrowTemplate;
};

TEST_F(ArrowTest, ABlockingPlayerFacingTheArrowIsSafeFromTheSideOrBehindItHurtsForNinety) {
  struct Case {
    const char* from;
    Vector3 offset;  // where the arrow starts, from the player, who looks down +Z
    bool blocking, hurt;
  } cases[] = {{"ahead, blocking", {0, 0, 8}, true, false},   {"ahead, not blocking", {0, 0, 8}, false, true},
               {"the side, blocking", {8, 0, 0}, true, true}, {"behind, blocking", {0, 0, -8}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    if (c.blocking) Press("Fire2");
    else Release("Fire2");
    // Gives the sword time to take up the changed button before its state is checked.
    Frames(2);
    ASSERT_EQ(sword()->IsBlocking(), c.blocking);
    // Each case needs full health: 100 - 90 leaves the 10 expected below, while a second hit
    // without the reset would start from 10.
    status->ResetStatus();
    // The 8 m at 25 m/s take 0.32 s, longer than the 0.25 s in which a new arrow touches nothing,
    // and well within the 50 frames allowed.
    engine::Ref<GameObject> arrow = Shoot(pos() + c.offset, pos());
    for (int i = 0; i < 50 && arrow; ++i) Frames(1);
    EXPECT_FALSE(arrow) << "the first contact removes it";
    EXPECT_EQ(status->hp, c.hurt ? 10 : 100);
    EXPECT_EQ(Named("BloodFx"), c.hurt ? 1 : 0);
    EXPECT_EQ(Named("SwordHitFx"), c.hurt ? 0 : 1) << "sparks for a blocked arrow";
    // Walks a copy, so destroying objects cannot disturb the list being read. Effects left over
    // would be counted in the next case.
    for (GameObject* go : std::vector<GameObject*>(engine::World::Get().activeScene()->rootObjects()))
      if (go->name == "BloodFx" || go->name == "SwordHitFx") engine::Destroy(go);
    Frames(1);
  }
}

TEST_F(ArrowTest, AFreshArrowPassesThroughForAQuarterSecondThenHitsAnEnemyForAHundred) {
  body()->transform()->SetPosition({30, kHalfHeight, 0});  // out of the way
  nlohmann::json scene = {{"objects", {At("templates/enemy.json", "E", {0, 0, 6}, 180)}}};
  std::string error;
  ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "add", *engine::World::Get().activeScene(), error)) << error;
  CombatWorld::Brain("E")->SetEnabled(false);  // it stands where it is
  // Lets the body settle for 0.6 s, so the torso position read below is where it stays.
  Frames(30);
  Player* enemy = CombatWorld::Actor("E");
  ASSERT_NE(enemy, nullptr);
  Frames(1);
  // Born inside the enemy's torso: no contact while its collider is off, a hit once it is on.
  const Vector3 torso = enemy->GetTorso()->position() + Vector3(0, 0.2f, 0);
  // With no speed it stays inside the torso, and the point 1 m ahead only sets its facing. Five
  // frames are 0.1 s, well short of 0.25 s.
  engine::Ref<GameObject> through = Shoot(torso, torso + Vector3(0, 0, 1), 0.0f);
  Frames(5);
  EXPECT_TRUE(through) << "no contact in its first 0.25 s";
  EXPECT_EQ(enemy->hp, 100);
  // Removed before its collider comes on, so the damage checked below can come only from the
  // second arrow.
  engine::Destroy(through.get());
  Frames(1);
  engine::Ref<GameObject> arrow = Shoot(torso + Vector3(0, 0, -8), torso);
  for (int i = 0; i < 50 && arrow; ++i) Frames(1);
  EXPECT_FALSE(arrow);
  EXPECT_EQ(enemy->hp, 0) << "100 for an arrow";
}

TEST_F(ArrowTest, AnArrowInTheGroundStaysFiveSecondsSilentWithDebrisLikeTheGround) {
  GameObject* ground = GameObject::Create("Painted Ground");
  ground->SetLayer(Layer("Ground"));
  ground->transform()->SetPosition({0, 1.0f, 12});  // a slab clear of the floor
  ground->transform()->SetLocalScale({4, 0.2f, 4});
  ground->AddComponent<engine::BoxCollider>();
  auto* paint = ground->AddComponent<engine::MeshRenderer>();
  std::string err;
  paint->material = engine::Material::Load("materials/Accent.json", err);
  ASSERT_TRUE(paint->material) << err;
  // Slower than the other shots on purpose: about 4.9 m down to the slab's top at 15 m/s take 0.33
  // s, so the collider is on by then. At 25 m/s the arrow would arrive after 0.2 s and pass
  // through.
  engine::Ref<GameObject> arrow = Shoot({0, 6, 12}, {0, 1.0f, 12}, 15.0f);
  ASSERT_NE(arrow->GetComponentInChildren<engine::AudioSource>(), nullptr) << "it sounds in flight";
  // Waits for the Arrow component to go, not the object, since a stuck arrow stays in the scene.
  for (int i = 0; i < 50 && arrow->GetComponent<Arrow>(); ++i) Frames(1);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->GetComponent<Arrow>(), nullptr) << "stuck: no more an arrow";
  EXPECT_TRUE(arrow->GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_EQ(arrow->GetComponentInChildren<engine::AudioSource>(), nullptr) << "silent";
  ASSERT_NE(arrow->GetComponent<DestroyObject>(), nullptr);
  EXPECT_FLOAT_EQ(arrow->GetComponent<DestroyObject>()->time, 5.0f);
  GameObject* debris = nullptr;
  for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
    if (go->name == "ArrowHitFx") debris = go;
  ASSERT_NE(debris, nullptr);
  // Compares pointers: the debris must share the ground's very material, not one that looks like
  // it.
  EXPECT_EQ(debris->GetComponent<engine::ParticleSystem>()->material, paint->material);
  const Vector3 stuck = arrow->transform()->position();
  // Four seconds, then 1.1 s more below: about 5.1 s after sticking, just past the 5 s limit.
  Frames(50 * 4);
  ASSERT_TRUE(arrow) << "still there after 4 s";
  EXPECT_LT(engine::Magnitude(arrow->transform()->position() - stuck), 1e-4f);
  Frames(50 * 1 + 5);
  EXPECT_FALSE(arrow) << "gone after 5 s";
}

}  // namespace
}  // namespace game::testing
