// Scripted headless runs of the shipped Level4 (buttons, trigger areas and moving platforms)
// through the game's executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

// Plays scripted input through the game's executable in Level4 and judges the level by the objects
// it prints. RunLevel4 turns a length in seconds into frames at 60 per second (9.9 s becomes 594),
// fixes the seed and passes the names to print. The small readers then pick fields out of each
// returned json entry. The tests compare several lengths of one script, a script that leaves the
// button out, and the finish times of two routes.
testsupport::GameRun RunLevel4(const std::string& script, float seconds, const std::vector<std::string>& prints) {
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_level4_prefs_" + script,
                                   "--scene", "Level4", "--frames", std::to_string(static_cast<int>(seconds * 60)),
                                   "--seed", "1", "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args);
}

// A missing key counts as inactive, so an entry that lacks the field cannot pass as a visible
// screen.
bool Active(const nlohmann::json& j) { return j.value("active", false); }
// The default is the reverse of Active's: an entry counts as present unless it says otherwise.
bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
// The entry must carry a position. Indexing a const json by a missing key gives no default, unlike
// value().
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }
float Z(const nlohmann::json& j) { return j["position"][2].get<float>(); }

// The tests read results by index in this order, from 0 for the bridge to 5 for the player, so a
// new name belongs at the end.
const std::vector<std::string> kPrints = {"Bridge", "Ferry", "Call Pad/Parked Ferry", "Level Flow/Canvas/Win Screen",
                                          "Level Flow/Canvas/Death Screen", "Player"};

// Each length replays the same script from the start, so the three runs are snapshots of one
// playthrough at frames 594, 1050 and 1800.
TEST(Level4Run, TheButtonRaisesTheBridgeAndThePadCallsTheFerryAcross) {
  // At the cliff wall, before the pad: the bridge is up, the ferry still parked far side.
  testsupport::GameRun atWall = RunLevel4("level4_finish.txt", 9.9f, kPrints);
  // Stops the test before the indexing below can run past the end of a short result.
  ASSERT_EQ(atWall.printed.size(), kPrints.size()) << atWall.out;
  EXPECT_GT(Y(atWall.printed[0]), -1.0f) << "the button raised the bridge to the floors' level";
  EXPECT_FALSE(Active(atWall.printed[1])) << "the ferry sleeps until the pad calls it";
  EXPECT_TRUE(Exists(atWall.printed[2])) << "its parked look waits at the far side";

  // Docked at the near side, waiting for the player.
  testsupport::GameRun docked = RunLevel4("level4_finish.txt", 17.5f, kPrints);
  ASSERT_EQ(docked.printed.size(), kPrints.size()) << docked.out;
  EXPECT_TRUE(Active(docked.printed[1]));
  EXPECT_NEAR(Z(docked.printed[1]), 154.0f, 0.1f);
  EXPECT_FALSE(Exists(docked.printed[2]));

  testsupport::GameRun done = RunLevel4("level4_finish.txt", 30, kPrints);
  ASSERT_EQ(done.exitCode, 0) << done.out;
  ASSERT_EQ(done.printed.size(), kPrints.size()) << done.out;
  EXPECT_TRUE(Active(done.printed[3])) << "the win screen is up";
  EXPECT_GT(Z(done.printed[5]), 204.0f) << "the ferry carried the body over the second chasm";
}

TEST(Level4Run, WithoutTheButtonTheRunEndsInTheChasm) {
  testsupport::GameRun run = RunLevel4("level4_no_button.txt", 12, kPrints);
  ASSERT_EQ(run.printed.size(), kPrints.size()) << run.out;
  // The bound lies well under the -1 that the raised bridge must exceed, so a bridge stuck halfway
  // fails both tests.
  EXPECT_LT(Y(run.printed[0]), -8.0f) << "the bridge stayed down";
  EXPECT_TRUE(Active(run.printed[4])) << "the death screen is up";
  EXPECT_FALSE(Active(run.printed[3]));
}

// The win screen's "mm:ss:mmm" in seconds.
float Seconds(const nlohmann::json& time) {
  const std::string t = time.value("text", std::string());
  // Missing text arrives here as an empty string; the -1 then fails the callers' check for a time
  // above zero.
  if (t.size() != 9) return -1.0f;
  // The offsets step over the colons: "01:02:345" gives 60 + 2 + 0.345 = 62.345.
  return std::stof(t.substr(0, 2)) * 60.0f + std::stof(t.substr(3, 2)) + std::stof(t.substr(6, 3)) / 1000.0f;
}

TEST(Level4Run, CuttingTheCornerOverTheCallPadBeatsTheRecordedRun) {
  const std::vector<std::string> time = {"Level Flow/Canvas/Win Screen/Time"};
  testsupport::GameRun designed = RunLevel4("level4_finish.txt", 30, time);
  testsupport::GameRun faster = RunLevel4("level4_faster.txt", 30, time);
  ASSERT_EQ(designed.printed.size(), 1u) << designed.out;
  ASSERT_EQ(faster.printed.size(), 1u) << faster.out;
  const float a = Seconds(designed.printed[0]), b = Seconds(faster.printed[0]);
  ASSERT_GT(a, 0.0f) << "the recorded run finishes";
  ASSERT_GT(b, 0.0f) << "the faster line finishes";
  // The half second is a margin against a near tie: a recorded 25.0 s needs a faster line under
  // 24.5 s.
  EXPECT_LT(b, a - 0.5f) << "the ferry called sooner comes sooner";
}

}  // namespace
