// Scripted headless runs of the shipped Level8 (gunmen down two lanes) and Level9 (archers over a
// block pad) through the game's executable.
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

TEST(Level8Run, ShootingEachGunmanFromBeyondItsSightFinishesTheLevel) {
  testsupport::GameRun run =
      RunLevel("Level8", "level8_finish.txt", 1440, {kWin, kWinTime, kDeath, "Gunman Lane", "Gunman Corner"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 5u) << run.out;
  EXPECT_TRUE(Active(run.printed[0])) << "the win screen is up\n" << run.out;
  EXPECT_FALSE(run.printed[1].value("text", "").empty());
  EXPECT_FALSE(Active(run.printed[2])) << "no bullet found the player";
  EXPECT_FALSE(Exists(run.printed[3])) << "the lane's gunman was shot";
  EXPECT_FALSE(Exists(run.printed[4])) << "and the corner's";

  // The faster line shoots on the run and sidesteps.
  testsupport::GameRun fast = RunLevel("Level8", "level8_faster_line.txt", 1440, {kWin, kWinTime});
  ASSERT_EQ(fast.printed.size(), 2u) << fast.out;
  ASSERT_TRUE(Active(fast.printed[0])) << fast.out;
  EXPECT_LT(fast.printed[1].value("text", ""), run.printed[1].value("text", "")) << "same format: text order is time order";
}

// The gunmen are a threat to a runner, not to a reader: standing at the spawn is safe, a run
// straight down the lane at the first gunman dies (head-on, its bullets meet the runner; but
// not before 3 s), and so does a run down the second lane at its gunman.
TEST(Level8Run, TheSpawnIsSafeButRunningAtAGunmanIsNot) {
  struct Case {
    const char* script;
    bool dies;
  } cases[] = {{"level8_stand_at_spawn.txt", false}, {"level8_run_at_gunman.txt", true}, {"level8_run_at_corner_gunman.txt", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testsupport::GameRun run = RunLevel("Level8", c.script, 1200, {kDeath, "Level Flow/Canvas/Timer"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.printed.size(), 2u) << run.out;
    EXPECT_EQ(Active(run.printed[0]), c.dies) << run.out;
    // The timer stops at the death: "mm:ss:mmm".
    const std::string t = run.printed[1].value("text", "");
    ASSERT_EQ(t.size(), 9u) << t;
    const float seconds = std::stof(t.substr(0, 2)) * 60.0f + std::stof(t.substr(3, 2)) + std::stof(t.substr(6)) / 1000.0f;
    EXPECT_GT(seconds, 3.0f) << "nothing kills in the first 3 s";
  }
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

  // The faster line vaults the low step of the cross wall and blocks on the run.
  testsupport::GameRun fast = RunLevel("Level9", "level9_vault_line.txt", 840, {kWin, kWinTime});
  ASSERT_EQ(fast.printed.size(), 2u) << fast.out;
  ASSERT_TRUE(Active(fast.printed[0])) << fast.out;
  EXPECT_LT(fast.printed[1].value("text", ""), run.printed[1].value("text", "")) << "the same format, so text order is time order";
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
