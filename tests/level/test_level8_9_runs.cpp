// Scripted headless runs of the shipped Level8 (gunmen behind windows, the rewind) and Level9
// (melee guards, archers, the guards' door) through the game's executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

const std::string kWin = "Level Flow/Canvas/Win Screen";
const std::string kWinTime = "Level Flow/Canvas/Win Screen/Time";
const std::string kDeath = "Level Flow/Canvas/Death Screen";

testsupport::GameRun RunLevel(const std::string& level, const std::string& script, int frames,
                         const std::vector<std::string>& prints) {
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_" + level + "_prefs",
                                   "--scene", level, "--frames", std::to_string(frames), "--seed", "1",
                                   "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args, true);
}

bool Active(const nlohmann::json& j) { return j.value("active", false); }
bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }

TEST(Level8Run, TheLaneThePickupsRewindAndTheOpenGateFinishTheLevel) {
  testsupport::GameRun run = RunLevel("Level8", "level8_finish.txt", 900,
                                 {kWin, kWinTime, kDeath, "Gate", "Gunman Window 1", "Gunman", "Rewind Pickup"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 7u) << run.out;
  EXPECT_TRUE(Active(run.printed[0])) << "the win screen is up\n" << run.out;
  EXPECT_FALSE(run.printed[1].value("text", "").empty());
  EXPECT_FALSE(Active(run.printed[2])) << "no bullet found the player";
  EXPECT_GT(Y(run.printed[3]), 6.0f) << "the pickup opened the gate";
  EXPECT_FALSE(Exists(run.printed[4])) << "the rewind removed the level's own gunmen";
  EXPECT_TRUE(Exists(run.printed[5])) << "and put fresh ones in their places";
  EXPECT_FALSE(Exists(run.printed[6])) << "the pickup was taken";
}

TEST(Level8Run, StandingInAWindowIsFatal) {
  testsupport::GameRun run = RunLevel("Level8", "level8_stop_at_window.txt", 300, {kDeath, "Player"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 2u) << run.out;
  EXPECT_TRUE(Active(run.printed[0])) << "the gunman behind the window shot the player";
  EXPECT_NEAR(run.printed[1]["position"][2].get<float>(), 32.0f, 1.5f) << "in front of the first window";
}

// Every arrow that met the blocking player came from in front ("a: " is the angle logged).
int BlockedArrows(const std::string& out) {
  int blocked = 0;
  for (size_t at = out.find("a: "); at != std::string::npos; at = out.find("a: ", at + 3)) {
    EXPECT_GT(std::stof(out.substr(at + 3)), 100.0f);
    ++blocked;
  }
  return blocked;
}

TEST(Level9Run, BlockingOnThePadOpensTheArchersDoorToTheFinish) {
  testsupport::GameRun run = RunLevel("Level9", "level9_finish.txt", 840, {kWin, kWinTime, kDeath, "Door"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 4u) << run.out;
  EXPECT_TRUE(Active(run.printed[0])) << "the win screen is up\n" << run.out;
  EXPECT_FALSE(run.printed[1].value("text", "").empty());
  EXPECT_FALSE(Active(run.printed[2]));
  EXPECT_LT(Y(run.printed[3]), -1.5f) << "the door sank into the floor";
  EXPECT_GE(BlockedArrows(run.out), 1) << "arrows came while the pad counted";
}

// The archers are 103 m from the spawn and shoot within 40 m: a player who stands there to read
// is safe. On the pad they shoot; standing there is fatal unless blocking toward them.
TEST(Level9Run, TheSpawnIsSafeAndOnThePadOnlyTheBlockSaves) {
  struct Case {
    const char* script;
    bool dies;
    bool onPad;
  } cases[] = {{"level9_stand_still.txt", false, false}, {"level9_pad_no_block.txt", true, true},
               {"level9_block.txt", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testsupport::GameRun run = RunLevel("Level9", c.script, 780, {kDeath, "Door"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.printed.size(), 2u) << run.out;
    EXPECT_EQ(Active(run.printed[0]), c.dies) << run.out;
    if (!c.dies && c.onPad) {
      EXPECT_GE(BlockedArrows(run.out), 2) << "arrows did come";
      EXPECT_LT(Y(run.printed[1]), -1.5f) << "and the held block opened the door";
    }
  }
}

}  // namespace
