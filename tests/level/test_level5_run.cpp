// Scripted headless runs of the shipped Level5 through the game's executable.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

// Runs the executable directly (no shell) and parses its printed lines.
testsupport::GameRun RunLevel5(const std::string& script, int frames, const std::vector<std::string>& prints) {
  // The scripts of these tests share one preferences file in the temp directory. The source
  // directory is wrapped in std::string because two string literals cannot be joined with +.
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_level5_prefs",
                                   "--scene", "Level5", "--frames", std::to_string(frames),
                                   "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  // Each name gets its own flag, in the caller's order, which is what lets the tests read
  // printed[i] as the state of prints[i].
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args);
}

// Destroyed and switched off both count as gone. Missing keys default to present and active, so an
// empty entry is not gone.
bool Gone(const nlohmann::json& j) { return !j.value("exists", true) || !j.value("active", true); }

// The gun is not in hand at the start: the shot needs the gun pickup first.
TEST(Level5Run, WithTheGunPickedUpTheGateTargetFallsToOneShotAndItsDoorRises) {
  testsupport::GameRun shot = RunLevel5("level5_shoot_target.txt", 240, {"Gate Target", "Door 1", "Gun Pickup", "Player"});
  ASSERT_EQ(shot.exitCode, 0) << shot.out;
  ASSERT_EQ(shot.printed.size(), 4u) << shot.out;
  EXPECT_TRUE(Gone(shot.printed[0])) << shot.out;
  // The shut door sits at 2.25, as the unarmed run below checks, so a height above 4 means it
  // really travelled.
  EXPECT_GT(shot.printed[1]["position"][1].get<float>(), 4.0f) << "the door rose";
  EXPECT_TRUE(Gone(shot.printed[2])) << "the pickup was taken";
  const auto& at = shot.printed[3]["position"];
  // Distance on the floor plane from the world origin; height is left out, so a small drop or
  // hover does not matter.
  EXPECT_LT(std::hypot(at[0].get<float>(), at[2].get<float>()), 0.3f) << "the rewind brought the player back";

  // The control run: same length and same target, but a script without the pickup, which ties the
  // door's rise to the gun.
  testsupport::GameRun unarmed = RunLevel5("level5_shoot_without_gun.txt", 240, {"Gate Target", "Door 1"});
  ASSERT_EQ(unarmed.printed.size(), 2u) << unarmed.out;
  EXPECT_FALSE(Gone(unarmed.printed[0])) << "without the gun the same press fires nothing";
  EXPECT_FLOAT_EQ(unarmed.printed[1]["position"][1].get<float>(), 2.25f) << "and the door stays shut";
}

TEST(Level5Run, TheFinishShootsEveryTargetAndTheButtonAndCrossesTheBridge) {
  testsupport::GameRun run = RunLevel5("level5_finish.txt", 1320,
                                       {"Door 2", "Bridge", "Shot Button", "Level Flow/Canvas/Win Screen"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 4u) << run.out;
  // The second door waits for both ambush targets, so its height stands in for checking each of
  // them.
  EXPECT_GT(run.printed[0]["position"][1].get<float>(), 4.0f) << "both hidden targets were shot";
  EXPECT_GT(run.printed[1]["position"][1].get<float>(), -1.0f) << "the bridge rose";
  EXPECT_TRUE(Gone(run.printed[2]));
  // The default here is false, so an entry without the key fails instead of passing as a shown
  // screen.
  EXPECT_TRUE(run.printed[3].value("active", false)) << "the win screen is up";
}

}  // namespace
