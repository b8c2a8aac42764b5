// The enemy-count level scripts: CheckIfEnemiesDead counts dead and removed enemies, fires its
// actions once after its delay and goes; SpawnObjectOnEnemyKill reveals its object at the death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/check_if_enemies_dead.h"
#include "enemies/player.h"
#include "enemies/spawn_object_on_enemy_kill.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "support/engine_fixture.h"
#include "weapons/manipulate.h"

namespace game::testing {
namespace {

using engine::GameObject;

// Records the order its actions fire in.
class RecordAction : public Manipulate {
 public:
  // The object's name identifies the action, so one list shared by several actions shows their
  // order.
  void Activate() override { log->push_back(gameObject()->name); }
  // Not owned, and it must be set before the action fires; Action() points it at the fixture's
  // list.
  std::vector<std::string>* log = nullptr;
};

// Steps bare actors and scripts without a loaded scene; actions made through Action() all write to
// the one list, fired.
class EnemyCountTest : public sbtest::EngineTest {
 protected:
  static void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(dt);
  }
  // A bare enemy actor (health only: no body, no brain).
  static Player* Enemy(const std::string& name, int hp = 100) {
    auto* p = GameObject::Create(name)->AddComponent<Player>();
    p->hp = hp;
    return p;
  }
  RecordAction* Action(const std::string& name) {
    auto* a = GameObject::Create(name)->AddComponent<RecordAction>();
    a->log = &fired;
    return a;
  }
  std::vector<std::string> fired;
};

TEST_F(EnemyCountTest, TheScriptCountsDeadAndRemovedEnemiesAndFiresOnceAfterItsDelay) {
  Player* killed = Enemy("Killed");
  Player* shot = Enemy("Shot");
  Player* last = Enemy("Last");
  GameObject* go = GameObject::Create("Script");
  auto* script = go->AddComponent<CheckIfEnemiesDead>();
  // Filled in before the first frame, because an empty list counts as all enemies dead and would
  // fire at once.
  script->enemies = {killed, shot, last};
  script->actions = {Action("First"), Action("Second")};
  script->delay = 1.0f;
  // The script's object removes itself at the end, so only a Ref can still be asked about it then.
  engine::Ref<GameObject> scriptObject(go);
  Frames(1);
  killed->Damage(150, engine::Vector3(0.0f));
  engine::Destroy(shot->gameObject());  // a bullet removes an enemy whole
  Frames(2);
  // The two were lost in different ways: Killed took 150 damage against 100 health, while Shot's
  // object no longer exists.
  EXPECT_EQ(script->DeadCount(), 2);
  EXPECT_FALSE(script->done()) << "one still stands";
  // Health is set directly, without Damage, so the script has to notice the value itself.
  last->hp = 0;
  Frames(1);
  EXPECT_TRUE(script->done());
  // At 0.02 s a frame these 45 make 0.9 s, short of the 1 s delay; the 10 after them bring it to
  // 1.1 s.
  Frames(45);
  EXPECT_TRUE(fired.empty()) << "not before its delay";
  Frames(10);
  EXPECT_EQ(fired, (std::vector<std::string>{"First", "Second"})) << "in order, once";
  Frames(2);
  EXPECT_FALSE(scriptObject) << "its object goes";
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(EnemyCountTest, AnEmptyListFiresOnTheFirstFrame) {
  auto* script = GameObject::Create("Script")->AddComponent<CheckIfEnemiesDead>();
  // With no enemies listed there is nothing to wait for, and the delay keeps its default.
  script->actions = {Action("Only")};
  Frames(2);
  EXPECT_EQ(fired, (std::vector<std::string>{"Only"}));
}

TEST_F(EnemyCountTest, AKilledEnemyRevealsItsObjectButOneRemovedWholeRevealsNothing) {
  struct Case {
    const char* what;
    bool removedWhole;
  } cases[] = {{"killed", false}, {"removed whole", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases use the same object names, so the first case's objects must be gone before the
    // second.
    engine::World::Get().ResetToEmptyScene();
    GameObject* hidden = GameObject::Create("Key");
    GameObject* enemyObject = GameObject::Create("Enemy");
    // Kept inactive while it is put together, so spawnObject is already set when the script wakes.
    // Activating it then hides the key before any frame has run.
    enemyObject->SetActive(false);
    auto* enemy = enemyObject->AddComponent<Player>();
    auto* reveal = enemyObject->AddComponent<SpawnObjectOnEnemyKill>();
    reveal->spawnObject = hidden;
    enemyObject->SetActive(true);
    EXPECT_FALSE(hidden->activeSelf()) << "hidden when the enemy appears";
    Frames(2);
    // Destroying the object takes its script along, so the key stays hidden; a kill leaves the
    // script there to reveal it.
    if (c.removedWhole) engine::Destroy(enemyObject);
    else enemy->Damage(500, engine::Vector3(0.0f));
    Frames(2);
    EXPECT_EQ(hidden->activeSelf(), !c.removedWhole);
  }
  // Without an object to reveal it removes itself at once.
  GameObject* lone = GameObject::Create("Lone");
  // Added to an active object with spawnObject left null. Only the script component goes; the
  // object stays and can still be queried.
  lone->AddComponent<Player>();
  lone->AddComponent<SpawnObjectOnEnemyKill>();
  Frames(1);
  EXPECT_EQ(lone->GetComponent<SpawnObjectOnEnemyKill>(), nullptr);
}

}  // namespace
}  // namespace game::testing
