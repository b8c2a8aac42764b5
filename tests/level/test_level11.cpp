// The shipped Level11, the rewind puzzle, through the game's executable: each rewind pickup opens
// a door and pulls the player back to the spawn, so the level is run again on the opened route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

testsupport::GameRun RunLevel11(const std::string& script, int frames) {
  return testsupport::RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", ::testing::TempDir() + "/sb_level11_" + script,
                               "--scene", "Level11", "--frames", std::to_string(frames), "--seed", "1", "--input",
                               std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script, "--print",
                               "Level Flow/Canvas/Win Screen/Time", "--print", "Level Flow/Canvas/Death Screen", "--print",
                               "Door 1", "--print", "Door 2", "--print", "Rewind East", "--print", "Rewind West"},
                              true);
}

bool Active(const nlohmann::json& j) { return j.value("active", false); }
bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }
// "mm:ss:mmm" in seconds.
float Seconds(const std::string& t) {
  return std::stof(t.substr(0, 2)) * 60.0f + std::stof(t.substr(3, 2)) + std::stof(t.substr(6)) / 1000.0f;
}

// Both pickups taken, both doors up, and the third run from the spawn reaches the gate.
TEST(Level11Run, EachPickupOpensItsDoorAndTheThirdRunFinishes) {
  testsupport::GameRun run = RunLevel11("level11_finish.txt", 1440);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 6u) << run.out;
  EXPECT_TRUE(Active(run.printed[0])) << "the win screen is up\n" << run.out;
  EXPECT_FALSE(Active(run.printed[1]));
  EXPECT_GT(Y(run.printed[2]), 6.0f) << "door 1 rose";
  EXPECT_GT(Y(run.printed[3]), 6.0f) << "door 2 rose";
  EXPECT_FALSE(Exists(run.printed[4]));
  EXPECT_FALSE(Exists(run.printed[5]));
}

// The faster line skips the east pickup over the low shelf of the first wall: door 1 never opens,
// and the run beats the recorded one.
TEST(Level11Run, TheShelfSkipLeavesDoorOneShutAndIsFaster) {
  testsupport::GameRun fast = RunLevel11("level11_shelf_skip.txt", 1440);
  testsupport::GameRun route = RunLevel11("level11_finish.txt", 1440);
  ASSERT_EQ(fast.printed.size(), 6u) << fast.out;
  ASSERT_EQ(route.printed.size(), 6u) << route.out;
  ASSERT_TRUE(Active(fast.printed[0])) << fast.out;
  EXPECT_NEAR(Y(fast.printed[2]), 2.5f, 0.01f) << "door 1 stayed shut";
  EXPECT_TRUE(Exists(fast.printed[4])) << "the east pickup is still there";
  EXPECT_LT(Seconds(fast.printed[0].value("text", "")) + 1.0f, Seconds(route.printed[0].value("text", "")));
}

}  // namespace
