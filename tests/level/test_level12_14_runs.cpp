// Scripted headless runs of the campaign's last three levels through the game's executable:
// Level12 (the gun's door pane, the window lane, the button bridge), Level13 (the sword's plank,
// the grunts lured over the spikes, the archers while the bridge rises) and Level14 (the double
// jump, the rewind that opens the gate, the falling blocks, the high wall).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

const std::string kWin = "Level Flow/Canvas/Win Screen";
const std::string kWinTime = "Level Flow/Canvas/Win Screen/Time";
const std::string kDeath = "Level Flow/Canvas/Death Screen";

struct LevelRun {
  testsupport::GameRun run;
  std::string prefs;
};

LevelRun RunLevel(const std::string& level, const std::string& script, double seconds,
                  const std::vector<std::string>& prints, const std::string& dt = "") {
  LevelRun r;
  r.prefs = ::testing::TempDir() + "/sb_" + level + "_" + script + dt + "_prefs";
  std::filesystem::remove_all(r.prefs);
  const double step = dt.empty() ? 1.0 / 60.0 : std::stod(dt);
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR, "--prefs", r.prefs, "--scene", level,
                                   "--frames", std::to_string(static_cast<int>(seconds / step)), "--seed", "1",
                                   "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  if (!dt.empty()) {
    args.push_back("--dt");
    args.push_back(dt);
  }
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  r.run = testsupport::RunGame(args, true);
  return r;
}

bool Active(const nlohmann::json& j) { return j.value("active", false); }
bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }
float Z(const nlohmann::json& j) { return j["position"][2].get<float>(); }

// "00:20:215" as seconds.
double Seconds(const std::string& text) {
  if (text.size() != 9) return -1.0;
  return std::stoi(text.substr(0, 2)) * 60.0 + std::stoi(text.substr(3, 2)) + std::stoi(text.substr(6, 3)) / 1000.0;
}

// The best time stored for the level at `index` in the save record under the preferences folder.
double StoredTime(const std::string& prefs, int index) {
  std::ifstream f(prefs + "/prefs.json");
  const nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  if (!j.is_object() || !j.contains("save")) return -1.0;
  const std::string save = j["save"].get<std::string>();
  size_t at = 0;
  for (int i = 0; i <= index; ++i) {
    at = save.find("<float>", at);
    if (at == std::string::npos) return -1.0;
    at += 7;
  }
  return std::stod(save.substr(at));
}

// The finish script wins at every frame rate the game is tested at, and the win screen's time is
// the one stored for the level.
void ExpectFinishesAtEveryFrameRate(const std::string& level, int index, const std::string& script, double seconds) {
  for (const char* dt : {"0.0333333", "0.0166667", "0.00833333", "0.00694444", "0.00416667"}) {
    SCOPED_TRACE(std::string(level) + " at --dt " + dt);
    LevelRun r = RunLevel(level, script, seconds, {kWin, kWinTime, kDeath}, dt);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
    ASSERT_EQ(r.run.printed.size(), 3u) << r.run.out;
    EXPECT_TRUE(Active(r.run.printed[0])) << "the win screen is up";
    EXPECT_FALSE(Active(r.run.printed[2])) << "the player is alive";
    const double shown = Seconds(r.run.printed[1].value("text", ""));
    EXPECT_GT(shown, 15.0);
    EXPECT_NEAR(StoredTime(r.prefs, index), shown, 0.0015) << "the time is stored at the level's index";
  }
}

TEST(Level12Run, TheFinishScriptWinsAtEveryFrameRate) { ExpectFinishesAtEveryFrameRate("Level12", 12, "level12_finish.txt", 23); }

TEST(Level12Run, TheShotPaneAndTheButtonOpenTheWayAndRunningPastTheWindowsIsSafe) {
  LevelRun r = RunLevel("Level12", "level12_finish.txt", 23, {kWin, "Door Pane", "Bridge", "Gunman 1", "Gunman"});
  ASSERT_EQ(r.run.printed.size(), 5u) << r.run.out;
  EXPECT_TRUE(Active(r.run.printed[0])) << r.run.out;
  EXPECT_FALSE(Exists(r.run.printed[1])) << "the bullet took the door pane whole";
  EXPECT_GT(Y(r.run.printed[2]), -0.3f) << "the button raised the bridge level with the floor";
  // The gun pickup's rewind rebuilt the gunmen from the manager's template (named "Gunman"); the
  // run went past their windows and won, so none of them hit.
  EXPECT_FALSE(Exists(r.run.printed[3])) << "the level's own gunmen went with the rewind";
  EXPECT_TRUE(Exists(r.run.printed[4])) << "and fresh ones stand in their places";
}

TEST(Level12Run, WithoutAShotTheDoorPaneHoldsThePlayerInTheHall) {
  LevelRun r = RunLevel("Level12", "level12_no_shot.txt", 23, {kWin, "Door Pane", "Player"});
  ASSERT_EQ(r.run.printed.size(), 3u) << r.run.out;
  EXPECT_FALSE(Active(r.run.printed[0]));
  EXPECT_TRUE(Exists(r.run.printed[1]));
  EXPECT_LT(Z(r.run.printed[2]), 44.0f) << "still in front of the pane";
}

TEST(Level13Run, TheFinishScriptWinsAtEveryFrameRate) { ExpectFinishesAtEveryFrameRate("Level13", 13, "level13_finish.txt", 27); }

TEST(Level13Run, TheGruntsDieOnTheSpikesAndTheirDeathsAndTheButtonOpenTheWay) {
  // At 12 s the grunts have met the spikes (their corpses go 10 s after death, so they are looked at
  // while they lie there); at the end the door and the bridge are open.
  LevelRun early = RunLevel("Level13", "level13_finish.txt", 12,
                            {"Plank", "Grunt West/Pelvis", "Grunt East/Pelvis", "Grunts Beaten", "Door"});
  ASSERT_EQ(early.run.printed.size(), 5u) << early.run.out;
  EXPECT_FALSE(Exists(early.run.printed[0])) << "the swing broke the plank";
  for (int i : {1, 2}) {
    EXPECT_LT(Y(early.run.printed[i]), 0.6f) << "the grunt lies where it fell";
    EXPECT_NEAR(Z(early.run.printed[i]), 68.0f, 2.5f) << "on the spike plate";
  }
  EXPECT_FALSE(Exists(early.run.printed[3])) << "both grunts counted dead";
  EXPECT_LT(Y(early.run.printed[4]), -1.5f) << "the door sank";
  LevelRun end = RunLevel("Level13", "level13_finish.txt", 27, {kWin, "Bridge"});
  ASSERT_EQ(end.run.printed.size(), 2u) << end.run.out;
  EXPECT_TRUE(Active(end.run.printed[0])) << end.run.out;
  EXPECT_GT(Y(end.run.printed[1]), -0.3f) << "the button raised the bridge";
}

TEST(Level13Run, WaitingForTheBridgeWithoutBlockingIsFatal) {
  LevelRun r = RunLevel("Level13", "level13_no_block.txt", 27, {kDeath, kWin, "Player"});
  ASSERT_EQ(r.run.printed.size(), 3u) << r.run.out;
  EXPECT_TRUE(Active(r.run.printed[0])) << "the archers' arrows killed the player";
  EXPECT_FALSE(Active(r.run.printed[1]));
  EXPECT_LT(Z(r.run.printed[2]), 122.0f) << "before the pit, waiting";
}

TEST(Level14Run, TheFinishScriptWinsAtEveryFrameRate) { ExpectFinishesAtEveryFrameRate("Level14", 14, "level14_finish.txt", 24); }

TEST(Level14Run, TheRewindPickupOpensTheGateAndOneJumpDoesNotClearTheHighWall) {
  LevelRun r = RunLevel("Level14", "level14_finish.txt", 24,
                        {kWin, "Gate", "Double Jump Pickup", "Rewind Pickup", "Fall Block 3"});
  ASSERT_EQ(r.run.printed.size(), 5u) << r.run.out;
  EXPECT_TRUE(Active(r.run.printed[0])) << r.run.out;
  EXPECT_LT(Y(r.run.printed[1]), -2.0f) << "the rewind pickup sank the gate";
  EXPECT_FALSE(Exists(r.run.printed[2]));
  EXPECT_FALSE(Exists(r.run.printed[3])) << "both pickups were taken";
  EXPECT_LT(Y(r.run.printed[4]), -10.0f) << "the blocks fell once crossed";

  LevelRun one = RunLevel("Level14", "level14_one_jump.txt", 24, {kWin, "Player"});
  ASSERT_EQ(one.run.printed.size(), 2u) << one.run.out;
  EXPECT_FALSE(Active(one.run.printed[0]));
  EXPECT_LT(Z(one.run.printed[1]), 240.0f) << "held at the wall's foot";
  EXPECT_LT(Y(one.run.printed[1]), 2.0f);
}

TEST(CampaignFasterLines, EachBeatsItsLevelsRecordedRun) {
  struct Case {
    const char* level;
    const char* finish;
    const char* fast;
    double seconds;
  } cases[] = {{"Level12", "level12_finish.txt", "level12_fast.txt", 23},
               {"Level13", "level13_finish.txt", "level13_fast.txt", 24},
               {"Level14", "level14_finish.txt", "level14_fast.txt", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fast);
    LevelRun designed = RunLevel(c.level, c.finish, c.seconds, {kWinTime});
    LevelRun fast = RunLevel(c.level, c.fast, c.seconds, {kWin, kWinTime});
    ASSERT_EQ(designed.run.printed.size(), 1u) << designed.run.out;
    ASSERT_EQ(fast.run.printed.size(), 2u) << fast.run.out;
    EXPECT_TRUE(Active(fast.run.printed[0])) << "the faster line finishes";
    const double a = Seconds(designed.run.printed[0].value("text", ""));
    const double b = Seconds(fast.run.printed[1].value("text", ""));
    EXPECT_GT(a, 0.0);
    EXPECT_GT(b, 0.0);
    EXPECT_LT(b, a - 2.0) << "and is clearly faster than the designed route";
  }
}

}  // namespace
