// Pickups on real physics, from their shipped templates: the growth and the 0.75 s before the
// trigger comes on, who may take one, what each kind grants and shows, the rewind that always
// follows, and powers that last through the rewind but not through a reload.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "flow/main_text.h"
#include "flow/pp_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/fx/animator.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "weapons/bullet.h"
#include "weapons/manipulate.h"
#include "weapons/powerup.h"
#include "weapons/rewind_pickup.h"
#include "weapons/sword.h"
#include "weapons_world.h"

namespace game {

// A level action that notes when it fired.
class PowerupTestAction : public Manipulate {
 public:
  // Static, so the instances share one list and its order is the order of firing. It also outlives
  // a test's world, which is why SetUp clears it.
  static inline std::vector<std::string> fired;
  // Starts true so that reading false proves an Activate ran while a GameManager was present and
  // not yet rewinding.
  static inline bool rewindingWhenFired = true;
  void Activate() override {
    fired.push_back(gameObject()->name);
    if (GameManager* gm = GameManager::Instance.get()) rewindingWhenFired = gm->isRewinding;
  }
};
SB_REGISTER_COMPONENT(PowerupTestAction, Manipulate) {}

namespace testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Counts bullets in the scene, leaving out those already marked for destruction but still
// findable.
int LiveBullets() {
  int n = 0;
  for (Bullet* b : engine::FindObjectsOfType<Bullet>())
    if (!b->IsDestroyPending()) ++n;
  return n;
}

int Count(const std::string& name) {
  int n = 0;
  for (GameObject* go : engine::AllLoadedObjects(true))
    if (go->name == name && !go->IsDestroyPending()) ++n;
  return n;
}

// A pickup counts as gone as soon as its destruction is pending, or once the handle has gone
// empty. Taking a handle instead of a raw pointer lets callers keep asking after the object has
// died.
bool Gone(const engine::Ref<GameObject>& go) { return !go || go->IsDestroyPending(); }

class PowerupTest : public WeaponsWorld {
 protected:
  // Builds the world in dependency order: the scene objects and the gun first, then the sword rig
  // under the camera, then the message text. One frame at the end lets the new components run
  // before a test begins.
  void SetUp() override {
    WeaponsWorld::SetUp();
    // BuildWithGun adds the floor to this same array. The GameManager refers to the spawn point by
    // name, and its position (0, 1.6, 0) is what the tests compare the body with after a rewind.
    nlohmann::json extra = nlohmann::json::array(
        {{{"name", "Spawn"}, {"transform", {{"position", {0, 1.6, 0}}}}},
         {{"name", "PPController"}, {"components", {{{"type", "PPController"}, {"pp", "postprocess/Level.json"}}}}},
         {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"spawnPos", "Spawn"}}}}}});
    BuildWithGun(extra);
    // Has to follow BuildWithGun, which sets this flag to true.
    powers->gun = false;  // the gun is granted by its pickup
    GameObject* cam = GameObject::Find("CameraRig/Main Camera");
    ASSERT_NE(cam, nullptr);
    cam->AddComponent<engine::CameraShaker>();
    std::string err;
    auto rig = engine::Template::Load("templates/sword_rig.json", err);
    ASSERT_TRUE(rig) << err;
    ASSERT_NE(engine::Instantiate(rig, cam->transform()), nullptr);
    GameObject* message = GameObject::Create("Main Text");
    // Kept inactive until both components are on it, so that they come up together when it is
    // switched on.
    message->SetActive(false);
    text = message->AddComponent<engine::Text>();
    message->AddComponent<MainText>();
    message->SetActive(true);
    PowerupTestAction::fired.clear();
    Frames(1);
  }

  GameManager* gm() const { return GameManager::Instance.get(); }
  std::string Message() const { return text ? text->text : std::string(); }

  // A pickup from its template; `ready` runs the 0.75 s before its trigger comes on.
  GameObject* Place(const std::string& kind, const Vector3& at, bool ready = true) {
    std::string err;
    auto t = engine::Template::Load("templates/pickup_" + kind + ".json", err);
    EXPECT_TRUE(t) << err;
    GameObject* go = t ? engine::Instantiate(t, at, engine::Quaternion(1, 0, 0, 0)) : nullptr;
    // Forty frames of kStep must cover the 0.75 s delay, which holds for a step of at least
    // 0.01875 s.
    if (go && ready) Frames(40);
    return go;
  }
  void StandAt(const Vector3& feet) {
    // The body's position is its centre, so half its height is added to the feet, plus a 0.02 gap
    // that keeps it from starting inside the floor.
    body()->transform()->SetPosition(feet + Vector3(0, kHalfHeight + 0.02f, 0));
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
  // Walks the body into a ready pickup at `at` (on the floor) and runs frames until it is taken.
  bool Take(GameObject* pickup, int maxFrames = 20) {
    engine::Ref<GameObject> handle(pickup);
    const Vector3 at = pickup->transform()->position();
    // Only x and z come from the pickup. The height is that of a body standing on the floor, so
    // the pickup has to hang low enough to be touched from there.
    body()->transform()->SetPosition(Vector3(at.x, kHalfHeight, at.z));
    rb()->SetVelocity(Vector3(0.0f));
    for (int i = 0; i < maxFrames && !Gone(handle); ++i) Frames(1);
    return Gone(handle);
  }
  // Returns the number of frames run. The cap of 1000 ends the loop if the rewind never finishes,
  // so callers check the end position themselves.
  int RunRewind() {
    int n = 0;
    for (; gm()->isRewinding && n < 1000; ++n) Frames(1);
    return n;
  }

  engine::Text* text = nullptr;
};

TEST_F(PowerupTest, APickupGrowsInAndAPlayerStandingInsideTakesItTheMomentItsTriggerComesOn) {
  StandAt({0, 0, 8});
  const Vector3 at = pos() + Vector3(0, 0.4f, 0);
  GameObject* go = Place("double_jump", at, false);
  ASSERT_NE(go, nullptr);
  engine::Ref<GameObject> pickup(go);
  Powerup* p = go->GetComponent<Powerup>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(go->transform()->localScale(), Vector3(0.0f));
  EXPECT_FALSE(p->collider()->enabled());
  EXPECT_EQ(p->size(), Vector3(1.0f)) << "the template's own scale";

  float scale = 0.0f, lastScale = 0.0f;
  float elapsed = 0.0f;
  while (!Gone(pickup) && elapsed < 2.0f) {
    // Read before the frame is stepped, because the pickup may be destroyed during it. After the
    // loop this holds the scale at the start of the frame in which it was taken.
    lastScale = go->transform()->localScale().x;
    EXPECT_GE(lastScale, scale) << "grows";
    scale = lastScale;
    // Elapsed is a running float sum and can sit slightly under the delay when the trigger is
    // already on, hence the small margin.
    if (elapsed < Powerup::kColliderDelay - 1e-4f) {
      EXPECT_FALSE(p->collider()->enabled()) << "at " << elapsed;
    }
    Frames(1);
    elapsed += kStep;
  }
  ASSERT_TRUE(Gone(pickup));
  EXPECT_GE(elapsed, Powerup::kColliderDelay);
  EXPECT_LE(elapsed, Powerup::kColliderDelay + 2 * kStep) << "taken on the first step with the trigger on";
  EXPECT_GT(lastScale, 0.5f);
  EXPECT_LT(lastScale, 0.9f) << "still growing when taken";
  EXPECT_EQ(body()->jumpsLeft, 2);
  EXPECT_EQ(body()->maxJumps, 2);
  EXPECT_EQ(Message(), "二段跳");
  EXPECT_TRUE(gm()->isRewinding);
  EXPECT_EQ(Count("DoubleJumpPickupFx"), 1) << "the burst where it was";
}

TEST_F(PowerupTest, OnlyThePlayerTakesAPickup) {
  GameObject* pickup = Place("double_jump", {6, 1.0f, 10});
  engine::Ref<GameObject> handle(pickup);
  GameObject* crate = GameObject::Create("Crate");
  crate->SetLayer(Layer("Object"));
  crate->transform()->SetPosition({6, 0.5f, 10});
  crate->AddComponent<engine::BoxCollider>();
  crate->AddComponent<engine::Rigidbody>();
  Frames(60);
  EXPECT_FALSE(Gone(handle)) << "a crate in the volume takes nothing";
  EXPECT_FALSE(gm()->isRewinding);
  EXPECT_EQ(body()->maxJumps, 1);
  // Shows that the pickup was live all along, so the crate was refused for what it is and not
  // because the trigger was off.
  EXPECT_TRUE(Take(pickup));
}

// What each kind grants and says. Every one ends with the rewind to the spawn point.
TEST_F(PowerupTest, EachKindGrantsItsPowerShowsItsNameAndRewinds) {
  // The before step, where there is one, runs on the placed pickup ahead of the take. The granted
  // step runs right after the message check, while the rewind is still under way.
  struct Case {
    const char* kind;
    const char* message;
    std::function<void(GameObject*)> before;
    std::function<void()> granted;
  };
  Sword* sword = Sword::Instance.get();
  ASSERT_NE(sword, nullptr);
  // Order matters, since one world serves all the cases: the second sword needs the first already
  // picked up, and the rewind without actions expects an empty fired list, so it comes before the
  // one that fills it.
  const std::vector<Case> cases = {
      {"gun", "枪", nullptr, [&] { EXPECT_TRUE(powers->gun); }},
      {"sword", "剑", nullptr,
       [&] {
         EXPECT_TRUE(sword->pickedUp);
         EXPECT_EQ(sword->animator()->GetCurrentStateName(), "Pickup");
       }},
      {"sword", "剑", nullptr, [&] {
         EXPECT_EQ(sword->animator()->GetCurrentStateName(), "Pickup") << "a second sword plays the pick-up again";
       }},
      {"rewind", "倒带", nullptr, [&] { EXPECT_TRUE(PowerupTestAction::fired.empty()); }},
      {"rewind", "倒带",
       [&](GameObject* pickup) {
         std::vector<engine::Ref<Manipulate>> actions;
         for (const char* name : {"Open Door", "Lower Bridge"}) {
           GameObject* a = GameObject::Create(name);
           actions.push_back(a->AddComponent<PowerupTestAction>());
         }
         // Set after the template is instantiated and before the body touches it. The vector's
         // order is the firing order checked below.
         pickup->GetComponent<RewindPickup>()->actions = actions;
       },
       [&] {
         EXPECT_EQ(PowerupTestAction::fired, (std::vector<std::string>{"Open Door", "Lower Bridge"}));
         EXPECT_FALSE(PowerupTestAction::rewindingWhenFired) << "the actions run before the rewind starts";
       }},
  };
  float x = -8.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.message);
    // Cleared because neighbouring cases share a message, and a leftover one would hide a pickup
    // that shows nothing.
    text->SetText("");
    // The step is added before use, so the five cases stand at x = -4, 0, 4, 8 and 12, apart from
    // each other.
    GameObject* pickup = Place(c.kind, {x += 4.0f, 1.9f, 12});
    ASSERT_NE(pickup, nullptr);
    if (c.before) c.before(pickup);
    ASSERT_TRUE(Take(pickup));
    EXPECT_EQ(Message(), c.message);
    c.granted();
    EXPECT_TRUE(gm()->isRewinding);
    RunRewind();
    // Measured before Settle, which lets physics move the body away from the spawn height.
    EXPECT_LT(engine::Magnitude(body()->transform()->position() - Vector3(0, 1.6f, 0)), 0.1f);
    Settle();
  }
}

// A second pickup a moment into the first one's rewind starts the pull over; both powers stay.
TEST_F(PowerupTest, TwoPickupsInARow) {
  // The second lies on the way back: the pull (a fixed-step move) carries the body into it.
  GameObject* first = Place("double_jump", {0, 1.9f, 14});
  // At z 2.5 it lies between the first pickup at z 14 and the spawn point at z 0, on the same x.
  GameObject* second = Place("gun", {0, 1.9f, 2.5f}, true);
  ASSERT_TRUE(Take(first));
  Frames(20);
  ASSERT_TRUE(gm()->isRewinding);
  // The pull must have visibly advanced here, or the check below that t is under 0.01 could not
  // tell a restart from a pull that never moved.
  ASSERT_GT(gm()->t, 0.05f);
  engine::Ref<GameObject> handle(second);
  for (int i = 0; i < 600 && !Gone(handle); ++i) Frames(1);
  ASSERT_TRUE(Gone(handle)) << "the pull went through the second pickup";
  EXPECT_TRUE(gm()->isRewinding);
  EXPECT_LT(gm()->t, 0.01f) << "the pull starts over";
  EXPECT_EQ(Message(), "枪");
  RunRewind();
  EXPECT_LT(engine::Magnitude(body()->transform()->position() - Vector3(0, 1.6f, 0)), 0.1f);
  EXPECT_EQ(body()->maxJumps, 2);
  EXPECT_TRUE(powers->gun);
}

TEST_F(PowerupTest, TheGunPickupRaisesTheGunIntoViewAndArmsFire) {
  engine::Transform* model = gunObject->transform()->GetChild(0);
  ASSERT_FALSE(model->gameObject()->activeSelf()) << "no gun in hand";
  PressFire();
  Frames(1);
  EXPECT_EQ(LiveBullets(), 0) << "fire does nothing without the gun";

  GameObject* pickup = Place("gun", {3, 1.9f, 6});
  // Noted before the take, as the pickup moves the gun down at once. These are local units under a
  // holder scaled to 0.25, so a drop of 1.0 is 0.25 in the rig's units.
  const float restY = gunObject->transform()->localPosition().y;
  ASSERT_TRUE(Take(pickup));
  EXPECT_TRUE(model->gameObject()->activeSelf());
  EXPECT_LT(gunObject->transform()->localPosition().y, restY - 1.0f) << "dropped to rise into view";
  RunRewind();
  EXPECT_NEAR(gunObject->transform()->localPosition().y, restY, 0.3f) << "risen back";
  PressFire();
  EXPECT_EQ(LiveBullets(), 1);
}

// Granted powers stay for the rest of the level, through the rewind that follows; only loading
// the level again takes them.
using PowerupLevelTest = sbtest::EngineTest;

TEST_F(PowerupLevelTest, GrantedPowersSurviveTheRewindAndGoWithAReload) {
  // The granted checks look up the player and the gun model afresh on each call, because a reload
  // replaces the objects and a kept pointer would refer to the old scene.
  struct Case {
    const char* level;
    const char* pickup;
    std::function<bool()> granted;
  } cases[] = {
      {"Level1", "Double Jump Pickup",
       [] { return PlayerMovement::Instance->maxJumps == 2 && PlayerMovement::Instance->jumpsLeft == 2; }},
      {"Level5", "Gun Pickup",
       [] {
         auto* gun = GameObject::Find("CameraRig/Main Camera/GunHolder/Gun/Model");
         return PlayerPowers::Instance->gun && gun && gun->activeSelf();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    sbtest::ResetEngine();
    auto load = [&] {
      std::string error;
      const int index = engine::SceneManager::GetBuildIndexByName(c.level);
      ASSERT_TRUE(engine::World::Get().LoadSceneNow(c.level, index, &error)) << error;
    };
    auto frames = [](int n) {
      for (int i = 0; i < n; ++i) engine::World::Get().Frame(kStep);
    };
    load();
    // Gives the pickup time to pass its trigger delay before the player is put on it.
    frames(40);
    GameObject* pickup = GameObject::Find(c.pickup);
    ASSERT_NE(pickup, nullptr);
    EXPECT_FALSE(c.granted());
    // Copied now, because the pickup is destroyed once taken.
    const Vector3 at = pickup->transform()->position();
    PlayerMovement::Instance->transform()->SetPosition({at.x, 1.5f, at.z});
    frames(3);
    ASSERT_EQ(GameObject::Find(c.pickup), nullptr) << "taken";
    GameManager* gm = GameManager::Instance.get();
    for (int i = 0; i < 600 && gm->isRewinding; ++i) frames(1);
    ASSERT_FALSE(gm->isRewinding);
    frames(60);  // back on the floor at the spawn point
    EXPECT_TRUE(c.granted()) << "kept through the rewind";

    engine::SceneManager::ReloadActiveScene();
    // The reload gets a frame to take effect. From here gm and pickup belong to the old scene and
    // must not be used.
    frames(1);
    EXPECT_NE(GameObject::Find(c.pickup), nullptr) << "the pickup is back";
    EXPECT_FALSE(c.granted()) << "a reload starts without it";
  }
}

}  // namespace
}  // namespace testing
}  // namespace game
