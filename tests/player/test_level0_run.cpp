// Scripted-input runs of the shipped Level0 through the game's executable.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

using testsupport::RunGame;
using RunResult = testsupport::GameRun;

// The player's last printed state; exists stays false when the output has no usable line for it.
struct Printed {
  bool exists = false;
  float x = 0, y = 0, z = 0;
};

// Runs the game headless for the given frames and reads the Player's position from its output.
// Each matching line overwrites the one before, so the last one counts.
Printed RunLevel0(const std::string& script, int frames) {
  const std::string prefs = ::testing::TempDir() + "/sb_level0_prefs";
  RunResult r = RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", "Level0", "--frames",
                         std::to_string(frames), "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script,
                         "--print", "Player"});
  // EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
  EXPECT_EQ(r.exitCode, 0) << r.out;
  Printed p;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that isn't JSON comes back as discarded and is skipped, so other
    // output may be mixed in.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("path", "") != "Player") continue;
    // A line without an exists field counts as existing, provided it has a position.
    p.exists = j.value("exists", true) && j.contains("position");
    if (p.exists) {
      p.x = j["position"][0];
      p.y = j["position"][1];
      p.z = j["position"][2];
    }
  }
  return p;
}

TEST(Level0RunTest, HoldingForwardForThreeSecondsRunsDownTheStraight) {
  const Printed standing = RunLevel0("run_forward.txt", 180);
  ASSERT_TRUE(standing.exists);
  EXPECT_GT(standing.z, 15.0f);
  EXPECT_NEAR(standing.x, 0.0f, 0.5f) << "straight ahead";
  EXPECT_GT(standing.y, 1.0f) << "not through the floor";
  EXPECT_LT(standing.y, 2.5f);

  const Printed crouched = RunLevel0("run_forward_crouched.txt", 180);
  ASSERT_TRUE(crouched.exists);
  EXPECT_GT(crouched.y, 0.5f) << "not through the floor";
  // The limit scales with the standing run: if that reaches 20 m, the crouched one must stay under
  // 5 m.
  EXPECT_LT(crouched.z, standing.z * 0.25f) << "a crouch from standing still only slides";
}

}  // namespace
