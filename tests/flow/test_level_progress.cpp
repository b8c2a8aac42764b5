// What a level remembers beyond its latest finish and what its own data adds: the level's data
// file (name, description, par times) and its errors, medals from par times, the personal best
// kept across slower finishes on the win screen, the levels unlocked in order (or all by a
// setting), and the full run's clock and splits.
#include <cmath>
#include <limits>

#include "flow/finish_level.h"
#include "flow/full_run.h"
#include "flow/full_run_screen.h"
#include "flow/game_manager.h"
#include "flow/level_info.h"
#include "flow/level_select.h"
#include "flow/lobby.h"
#include "flow/medals.h"
#include "flow/personal_bests.h"
#include "flow/save_manager.h"
#include "flow/settings.h"
#include "flow/timer.h"
#include "flow/ui_manager.h"
#include "flow/win_screen.h"
#include "flow_fixture.h"
#include "level_data_fixture.h"
#include "platform/core/prefs.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

const char* kLevel0 = R"({"name": "First Steps", "description": "Run, then crouch to slide under the low gates",
                          "par": {"gold": 10, "silver": 14, "bronze": 18}})";

TEST(Medals, ParTimesGiveTheMedalAndTheNextOne) {
  LevelInfo par;
  par.hasPar = true;
  par.par = {10.0f, 14.0f, 18.0f};
  const LevelInfo none;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float seconds;
    const LevelInfo* info;
    Medal medal, next;
  } cases[] = {
      {9.5f, &par, Medal::kGold, Medal::kNone},      {10.0f, &par, Medal::kGold, Medal::kNone},
      {10.001f, &par, Medal::kSilver, Medal::kGold}, {14.0f, &par, Medal::kSilver, Medal::kGold},
      {17.9f, &par, Medal::kBronze, Medal::kSilver}, {18.0f, &par, Medal::kBronze, Medal::kSilver},
      {18.01f, &par, Medal::kNone, Medal::kBronze},  {0.0f, &par, Medal::kNone, Medal::kBronze},
      {-3.0f, &par, Medal::kNone, Medal::kBronze},   {nan, &par, Medal::kNone, Medal::kBronze},
      {5.0f, &none, Medal::kNone, Medal::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + (c.info->hasPar ? "" : " without par times"));
    EXPECT_EQ(MedalFor(c.seconds, *c.info), c.medal);
    EXPECT_EQ(NextMedal(MedalFor(c.seconds, *c.info), *c.info), c.next);
  }
  // Told apart without colour: each has its own word and mark.
  EXPECT_EQ(MedalText(Medal::kGold), "◆ GOLD");
  EXPECT_EQ(MedalText(Medal::kSilver), "● SILVER");
  EXPECT_EQ(MedalText(Medal::kBronze), "▲ BRONZE");
  EXPECT_EQ(MedalText(Medal::kNone), "");
}

class LevelDataTest : public FlowTest {};

TEST_F(LevelDataTest, AFileIsReadOrRefusedWithItsFileAndMember) {
  UseDataWithLevels({});
  const std::string dir = engine::Application::dataPath() + "/levels/";
  struct Case {
    const char* text;  // nullptr: no file
    const char* error;  // "" when it reads
  } cases[] = {
      {nullptr, ""},
      {kLevel0, ""},
      {R"({"name": "Leap"})", ""},
      {R"({"name": 3})", "levels/Level0.json: name: expected text"},
      {R"({"description": "one\ntwo"})", "levels/Level0.json: description: one line only"},
      {R"({"par": {"gold": 1, "silver": "2", "bronze": 3}})", "levels/Level0.json: par.silver: expected a number"},
      {R"({"par": {"gold": 1, "silver": 2}})", "levels/Level0.json: par.bronze: missing"},
      {R"({"par": {"gold": 0, "silver": 2, "bronze": 3}})", "levels/Level0.json: par.gold: expected seconds above 0"},
      {R"({"par": {"gold": 12, "silver": 10, "bronze": 18}})", "levels/Level0.json: par: expected gold <= silver <= bronze"},
      {R"({"par": [10, 14, 18]})", "levels/Level0.json: par: expected an object"},
      {R"({"nam": "Leap"})", "levels/Level0.json: nam: not a member"},
      {R"([1, 2])", "levels/Level0.json: (root)"},
      {R"({"name": )", "levels/Level0.json: line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    std::filesystem::remove(dir + "Level0.json");
    if (c.text) std::ofstream(dir + "Level0.json") << c.text;
    engine::Assets::ClearCaches();
    log.clear();
    LevelInfo info;
    std::string error;
    const bool ok = LevelInfo::Read(LevelInfo::PathOf(0), info, error);
    EXPECT_EQ(ok, std::string(c.error).empty());
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The level list and win screen: one log line for a broken file, then nothing of it is shown.
    const LevelInfo& shown = LevelInfo::Of(0);
    LevelInfo::Of(0);
    EXPECT_EQ(log.size(), ok ? 0u : 1u);
    if (!ok) {
      EXPECT_NE(log.front().find(c.error), std::string::npos) << log.front();
      EXPECT_TRUE(shown.name.empty());
      EXPECT_FALSE(shown.hasPar);
    }
  }
  std::ofstream(dir + "Level0.json") << kLevel0;
  engine::Assets::ClearCaches();
  const LevelInfo& info = LevelInfo::Of(0);
  EXPECT_EQ(info.name, "First Steps");
  EXPECT_EQ(info.description, "Run, then crouch to slide under the low gates");
  EXPECT_TRUE(info.hasPar);
  EXPECT_EQ(info.par.silver, 14.0f);
  EXPECT_EQ(LevelInfo::Of(1).NameOr(1), "Level 1") << "a level without a file has its number for a name";
}

// Every level data file the game ships reads without an error.
TEST_F(LevelDataTest, TheShippedLevelsDataReads) {
  for (int i = 0; i + 1 < engine::SceneManager::sceneCountInBuildSettings(); ++i) {
    LevelInfo info;
    std::string error;
    EXPECT_TRUE(LevelInfo::Read(LevelInfo::PathOf(i), info, error)) << error;
  }
}

class ProgressTest : public FlowTest {
 protected:
  static engine::Text* TextAt(const std::string& path) {
    engine::GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<engine::Text>() : nullptr;
  }
  static std::string Win(const std::string& part) { return TextAt("Level Flow/Canvas/Win Screen/" + part)->text; }
  // Ends the level at `seconds` on its timer, as a touch of its finish does.
  static void FinishAt(float seconds) {
    Timer::Instance->timer = seconds;
    auto* finish = engine::FindObjectOfType<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    finish->Finish();
    Frames(1);
  }
};

TEST_F(ProgressTest, TheBestIsKeptAcrossASlowerFinishAndTheWinScreenShowsItAndTheMedals) {
  UseDataWithLevels({{"Level0.json", kLevel0}});
  struct Finish {
    float seconds;
    const char *best, *difference, *newBest, *medal, *next;
  } finishes[] = {
      {20.0f, "00:20:000", "", "NEW BEST", "", "NEXT ▲ BRONZE 00:18:000"},
      {21.205f, "00:20:000", "+1.205", "", "", "NEXT ▲ BRONZE 00:18:000"},
      {19.588f, "00:19:588", "−0.412", "NEW BEST", "", "NEXT ▲ BRONZE 00:18:000"},
      {11.5f, "00:11:500", "−8.088", "NEW BEST", "● SILVER", "NEXT ◆ GOLD 00:10:000"},
      {11.5f, "00:11:500", "±0.000", "", "● SILVER", "NEXT ◆ GOLD 00:10:000"},
      {9.0f, "00:09:000", "−2.500", "NEW BEST", "◆ GOLD", ""},
  };
  for (const Finish& f : finishes) {
    SCOPED_TRACE(f.seconds);
    ASSERT_TRUE(Load("Level0"));
    Frames(2);
    FinishAt(f.seconds);
    EXPECT_EQ(Win("Best"), f.best);
    EXPECT_EQ(Win("Difference"), f.difference);
    EXPECT_EQ(Win("New Best"), f.newBest);
    EXPECT_EQ(Win("Medal"), f.medal);
    EXPECT_EQ(Win("Next Medal"), f.next);
    const std::string d = f.difference;
    EXPECT_EQ(TextAt("Level Flow/Canvas/Win Screen/Difference")->color,
              d.starts_with("+") ? WinScreen::kSlower : d.starts_with("−") ? WinScreen::kFaster : engine::Vector4(1, 1, 1, 1));
    // The save record keeps the latest finish, better or worse; the best has its own key.
    EXPECT_EQ(SaveManager::Instance->state.times[0], f.seconds);
  }
  EXPECT_EQ(PersonalBests::Of(0), 9.0f);
  EXPECT_EQ(engine::Prefs::GetString(PersonalBests::kKey), "9");

  // The level list shows the best and its medal, not the latest finish.
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  FinishAt(30.0f);
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  EXPECT_EQ(TextAt("Canvas/Level List/Level 0/Time")->text, "00:09:000");
  EXPECT_EQ(TextAt("Canvas/Level List/Level 0/Medal")->text, "◆ GOLD");
  EXPECT_EQ(TextAt("Canvas/Level List/Level 0/Name")->text, "First Steps");
}

TEST_F(ProgressTest, AFullRunCountsEveryAttemptButNoPauseAndStoresItsSplits) {
  engine::SceneManager::SetBuildList({"Menu", "Level0", "Level1"});  // a run of two levels
  auto clock = [] { return TextAt("Level Flow/Canvas/Run Splits/Clock")->text; };
  auto split = [] { return TextAt("Level Flow/Canvas/Run Splits/Split")->text; };
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  engine::FindObjectOfType<Lobby>()->PlayFullRun();
  Frames(2);
  ASSERT_EQ(ActiveScene(), "Level0");
  EXPECT_TRUE(FullRun::running());
  Frames(60);
  const float first = Timer::Instance->timer;
  // A pause does not count.
  Tap("Cancel");
  ASSERT_TRUE(GameManager::Instance->paused);
  Frames(120);
  Tap("Cancel");
  EXPECT_NEAR(FullRun::clock(), first, 3.0f / 60.0f) << "the two seconds behind the pause menu are not counted";
  // A restart keeps the time spent.
  const float beforeRestart = Timer::Instance->timer;
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  EXPECT_NEAR(FullRun::clock(), beforeRestart + Timer::Instance->timer, 1e-4f);
  FinishAt(3.0f);
  const float split0 = beforeRestart + 3.0f;
  ASSERT_EQ(FullRun::splits().size(), 1u);
  EXPECT_NEAR(FullRun::splits()[0], split0, 1e-4f);
  EXPECT_EQ(clock(), "RUN " + Timer::GetFormattedTime(FullRun::splits()[0]));
  EXPECT_EQ(split(), "") << "no best run to compare with yet";
  WinScreen::Instance->NextLevel();
  Frames(2);
  ASSERT_EQ(ActiveScene(), "Level1");
  FinishAt(5.0f);
  EXPECT_EQ(FullRun::state(), FullRun::State::kDone);
  const FullRunRecord stored = FullRun::Stored();
  ASSERT_EQ(stored.splits.size(), 2u);
  EXPECT_NEAR(stored.splits[0], split0, 1e-4f);
  EXPECT_NEAR(stored.total, split0 + 5.0f, 1e-4f);
  EXPECT_EQ(stored.total, stored.splits[1]);

  // After the last level the menu shows the result.
  WinScreen::Instance->NextLevel();
  Frames(2);
  ASSERT_EQ(ActiveScene(), "Menu");
  EXPECT_TRUE(Find("Canvas/Full Run Results/Panel")->activeInHierarchy());
  EXPECT_FALSE(Find("Canvas/Level List")->activeInHierarchy()) << "the results cover the menu";
  EXPECT_EQ(TextAt("Canvas/Full Run Results/Panel/Total")->text, "TOTAL " + Timer::GetFormattedTime(stored.total));
  EXPECT_EQ(TextAt("Canvas/Full Run Results/Panel/Verdict")->text, "NEW BEST");
  EXPECT_EQ(TextAt("Canvas/Full Run Results/Panel/Splits/Split 1/Split")->text, Timer::GetFormattedTime(stored.total));
  engine::FindObjectOfType<FullRunScreen>()->Close();
  EXPECT_TRUE(Find("Canvas/Level List")->activeInHierarchy());
  EXPECT_EQ(FullRun::state(), FullRun::State::kIdle);

  // A second run is held against the best: ahead on the first level, behind on the second; the
  // best is kept.
  engine::FindObjectOfType<Lobby>()->PlayFullRun();
  Frames(2);
  EXPECT_EQ(split(), "BEST " + Timer::GetFormattedTime(stored.splits[0]));
  FinishAt(split0 - 0.5f);
  EXPECT_EQ(split(), "−0.500");
  EXPECT_EQ(TextAt("Level Flow/Canvas/Run Splits/Split")->color, WinScreen::kFaster);
  WinScreen::Instance->NextLevel();
  Frames(2);
  FinishAt(7.0f);
  EXPECT_EQ(split(), FullRun::FormatDifference(FullRun::splits()[1] - stored.splits[1]));
  EXPECT_EQ(split().substr(0, 1), "+");
  EXPECT_EQ(FullRun::Stored().total, stored.total) << "a slower run does not replace the best";
  WinScreen::Instance->NextLevel();
  Frames(2);
  EXPECT_EQ(TextAt("Canvas/Full Run Results/Panel/Verdict")->text, FullRun::FormatDifference(FullRun::clock() - stored.total));

  // Leaving a run for the menu ends it without a result.
  engine::FindObjectOfType<FullRunScreen>()->Close();
  engine::FindObjectOfType<Lobby>()->PlayFullRun();
  Frames(2);
  UIManager::Instance->MainMenu();
  Frames(2);
  EXPECT_EQ(FullRun::state(), FullRun::State::kIdle);
  EXPECT_FALSE(Find("Canvas/Full Run Results/Panel")->activeInHierarchy());
  EXPECT_EQ(FullRun::Stored().total, stored.total);
}

// What docs/save-and-splitter.md tells a timing tool: watching the splitter record alone, add up
// the time each attempt held before its drop and split when the level number moves on. That gives
// the game's own clock and splits, across a restart and a pause.
TEST_F(ProgressTest, ATimingToolRebuildsTheFullRunFromTheSplitterRecord) {
  engine::SceneManager::SetBuildList({"Menu", "Level0", "Level1"});
  struct Tool {
    double sum = 0.0, last = 0.0;
    int level = 0;
    std::vector<double> splits;
    void Read() {
      const double now = AutoSplitterData::inGameTime();
      if (now < last) sum += last;
      if (AutoSplitterData::levelID() != level) {
        splits.push_back(sum + (now < last ? 0.0 : now));
        level = AutoSplitterData::levelID();
      }
      last = now;
    }
  } tool;
  auto frames = [&tool](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      tool.Read();
    }
  };
  auto finish = [&frames] {
    engine::FindObjectOfType<FinishLevel>()->Finish();
    frames(20);  // the win screen
    WinScreen::Instance->NextLevel();
    frames(3);
  };
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  engine::FindObjectOfType<Lobby>()->PlayFullRun();
  frames(40);
  Tap("Cancel");
  frames(50);  // paused
  Tap("Cancel");
  frames(30);
  engine::SceneManager::LoadScene(ActiveScene());  // as the death screen's Restart does
  frames(45);
  finish();
  frames(25);
  finish();
  ASSERT_EQ(FullRun::state(), FullRun::State::kDone);
  ASSERT_EQ(tool.splits.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(tool.splits[i], FullRun::splits()[i], 1e-4) << "split " << i;
}

TEST_F(ProgressTest, LevelsUnlockInOrderAndASettingOpensThemAll) {
  auto open = [](int level) { return Find("Canvas/Level List/Level " + std::to_string(level))->GetComponent<engine::Button>()->interactable; };
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  auto list = [] { return engine::FindObjectOfType<LevelSelect>(); };  // the menu's list, as loaded now
  ASSERT_EQ(list()->levels(), engine::SceneManager::sceneCountInBuildSettings() - 1) << "one row per level of the scene list";
  EXPECT_TRUE(open(0));
  for (int i = 1; i < list()->levels(); ++i) EXPECT_FALSE(open(i)) << i;
  EXPECT_EQ(TextAt("Canvas/Level List/Level 1/Medal")->text, "LOCKED");
  EXPECT_EQ(TextAt("Canvas/Level List/Level 1/Time")->text, "空");
  list()->LoadLevel(2);
  Frames(2);
  EXPECT_EQ(ActiveScene(), "Menu") << "a locked level does not start";

  // A finish opens the next level, and only that one.
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  FinishAt(12.0f);
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  EXPECT_TRUE(open(1));
  EXPECT_FALSE(open(2));
  EXPECT_EQ(TextAt("Canvas/Level List/Level 1/Medal")->text, "");
  EXPECT_EQ(TextAt("Canvas/Level List/Level 2/Medal")->text, "LOCKED");

  // The setting on the settings screen opens every level, and closing it locks them again.
  auto* settings = Find("Canvas/Settings Screen")->GetComponent<Settings>();
  settings->OpenScreen();
  Frames(1);
  settings->ToggleUnlockAll();
  EXPECT_TRUE(Find("Canvas/Settings Screen/Game/Unlock All/Toggle/On")->GetComponent<engine::Image>()->enabled());
  EXPECT_EQ(engine::Prefs::GetString(LevelSelect::kUnlockAllKey), "1");
  settings->CloseScreen();
  Frames(1);
  for (int i = 0; i < list()->levels(); ++i) EXPECT_TRUE(open(i)) << i;
  list()->LoadLevel(5);
  Frames(2);
  EXPECT_EQ(ActiveScene(), "Level5");
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  Find("Canvas/Settings Screen")->GetComponent<Settings>()->ToggleUnlockAll();
  Find("Canvas/Level List")->SetActive(false);
  Find("Canvas/Level List")->SetActive(true);
  EXPECT_TRUE(open(1)) << "a level whose predecessor was finished stays open";
  EXPECT_FALSE(open(2));
}

}  // namespace
}  // namespace game::testing
