// The menu scene and the long-lived services: the level list, the buttons, the services object
// brought up once for the whole run, the menu camera's drift and a level's start group.
#include "audio/music_controller.h"
#include "flow/level_info.h"
#include "flow/level_select.h"
#include "flow/lobby.h"
#include "flow/managers.h"
#include "flow/player_link.h"
#include "flow/player_save.h"
#include "flow/save_manager.h"
#include "flow/start_player.h"
#include "flow/timer.h"
#include "flow_fixture.h"
#include "platform/core/application.h"
#include "platform/core/prefs.h"
#include "platform/core/transform.h"
#include "platform/data/assets.h"
#include "platform/fx/camera_shaker.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

class MenuTest : public FlowTest {
 protected:
  // The time the level list shows for level `level` (its row's time text).
  static std::string TimeShown(int level) {
    auto* list = Find("Canvas/Level List")->GetComponent<LevelSelect>();
    if (level >= static_cast<int>(list->times.size()) || !list->times[static_cast<size_t>(level)]) return "(no entry)";
    return list->times[static_cast<size_t>(level)]->text;
  }
  static int ServiceObjects() {
    int n = 0;
    for (engine::GameObject* go : engine::World::Get().persistentScene()->rootObjects())
      if (go->GetComponent<Managers>() && !go->IsDestroyPending()) ++n;
    return n;
  }
};

TEST_F(MenuTest, AFreshSaveListsEveryLevelAsNeverFinished) {
  ASSERT_TRUE(Load("Menu"));
  EXPECT_TRUE(Logged("Creating new save file"));
  const int levels = engine::SceneManager::sceneCountInBuildSettings() - 1;
  for (int i = 0; i < levels; ++i) EXPECT_EQ(TimeShown(i), "空") << i;
  // Level n is the scene "Leveln" at build index n + 1, and its entry says so: a stored time, the
  // splitter's level number and the button's label all mean the same level.
  for (int i = 0; i < levels; ++i) {
    const std::string name = "Level" + std::to_string(i);
    EXPECT_EQ(engine::SceneManager::GetSceneNameByBuildIndex(i + 1), name);
    engine::GameObject* entry = Find("Canvas/Level List/Level " + std::to_string(i));
    ASSERT_NE(entry, nullptr) << i;
    engine::GameObject* shown = Find("Canvas/Level List/Level " + std::to_string(i) + "/Name");
    ASSERT_NE(shown, nullptr) << i;
    // Without the level's own data file its name is its number.
    if (LevelInfo::Of(i).name.empty()) {
      EXPECT_EQ(shown->GetComponent<engine::Text>()->text, "Level " + std::to_string(i));
    }
  }
}

TEST_F(MenuTest, TheListShowsStoredTimesAndItsEntriesStartTheirLevels) {
  PlayerSave stored;
  stored.times[1] = 65.25f;
  engine::Prefs::SetString("save", stored.Serialize());
  ASSERT_TRUE(Load("Menu"));
  EXPECT_EQ(TimeShown(0), "空");
  EXPECT_EQ(TimeShown(1), "01:05:250");
  Find("Canvas/Level List/Level 1")->GetComponent<engine::Button>()->Press();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Level1");
  Find("Level Flow/Canvas/Pause Menu")->SetActive(true);  // as "Cancel" shows it
  Find("Level Flow/Canvas/Pause Menu/Menu")->GetComponent<engine::Button>()->Press();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Menu");
  Find("Canvas/Play")->GetComponent<engine::Button>()->Press();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Level0");
}

TEST_F(MenuTest, TheServicesComeUpOnceAndLaterScenesCreateNoSecondCopy) {
  ASSERT_TRUE(Load("Menu"));
  ASSERT_EQ(ServiceObjects(), 1);
  SaveManager* saves = SaveManager::Instance.get();
  ASSERT_NE(saves, nullptr);
  EXPECT_EQ(Find("Spawn Managers"), nullptr) << "the spawner removes itself";
  // The services carry the music; its controller binds the hook the spawners call.
  MusicController* music = MusicController::Instance.get();
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->desiredFreq(), 440.0f);
  for (const char* scene : {"Level0", "Menu"}) {
    music->SetFreq(1.0f);
    ASSERT_TRUE(Load(scene));
    EXPECT_EQ(MusicController::Instance.get(), music) << "one music for the whole run";
    EXPECT_FLOAT_EQ(music->desiredFreq(), 440.0f) << "every spawner still muffles the music (0.02)";
  }
  EXPECT_EQ(ServiceObjects(), 1);
  EXPECT_EQ(SaveManager::Instance.get(), saves) << "the record is not read again";

  // A services object that turns up anyway (one placed in a scene) goes at once.
  std::string error;
  auto copy = engine::Template::Load("templates/managers.json", error);
  ASSERT_TRUE(copy) << error;
  engine::Instantiate(copy);
  EXPECT_TRUE(Logged("managers: Managers"));
  Frames(1);
  EXPECT_EQ(ServiceObjects(), 1);
  EXPECT_EQ(SaveManager::Instance.get(), saves);
  EXPECT_EQ(MusicController::Instance.get(), music) << "a removed copy's music never wakes";
}

TEST_F(MenuTest, TheWebPageButtonOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  engine::Application::urlOpener = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  ASSERT_TRUE(Load("Menu"));
  Find("Canvas/Website")->GetComponent<engine::Button>()->Press();
  Lobby* lobby = Find("Menu")->GetComponent<Lobby>();
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://x.org/a b", "ftp://x.org", "x.org"})
    lobby->LoadPage(refused);
  engine::Application::urlOpener = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
  EXPECT_TRUE(Logged("LoadPage: refused \"file:///etc/passwd\""));
}

TEST_F(MenuTest, TheMenuCameraStartsItsDriftHalfASecondIn) {
  ASSERT_TRUE(Load("Menu"));
  engine::CameraShaker* shaker = engine::CameraShaker::Instance.get();
  ASSERT_NE(shaker, nullptr);
  Frames(29);
  EXPECT_EQ(shaker->activeShakeCount(), 0);
  Frames(2);
  EXPECT_EQ(shaker->activeShakeCount(), 1);
  Frames(600);
  EXPECT_EQ(shaker->activeShakeCount(), 1) << "sustained for as long as the menu";
}

TEST_F(MenuTest, AStartGroupHandsItsChildrenToTheSceneAndCanHandOverTheSword) {
  engine::GameObject* group = engine::GameObject::Create("Start");
  group->transform()->SetPosition({10, 0, 0});
  group->SetActive(false);
  auto* start = group->AddComponent<StartPlayer>();
  start->spawnWeapon = true;
  engine::GameObject* a = engine::GameObject::Create("A");
  engine::GameObject* b = engine::GameObject::Create("B");
  a->transform()->SetParent(group->transform(), false);
  b->transform()->SetParent(group->transform(), false);
  a->transform()->SetLocalPosition({1, 2, 3});
  int pickups = 0;
  PlayerLink::pickupSword.Bind(b, [&] { ++pickups; });
  engine::Ref<engine::GameObject> groupRef(group);  // the group is freed once destroyed: ask the reference
  group->SetActive(true);
  Frames(1);
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), nullptr);
  EXPECT_EQ(a->transform()->position(), engine::Vector3(11, 2, 3)) << "kept in place in the world";
  EXPECT_FALSE(groupRef);
  EXPECT_EQ(pickups, 1);
}

}  // namespace
}  // namespace game::testing
