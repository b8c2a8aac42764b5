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
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_level5_prefs",
                                   "--scene", "Level5", "--frames", std::to_string(frames),
                                   "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args);
}

bool Gone(const nlohmann::json& j) { return !j.value("exists", true) || !j.value("active", true); }

// The gun is not in hand at the start: the shot needs the gun pickup first.
TEST(Level5Run, WithTheGunPickedUpAimingAtATargetAndFiringRemovesIt) {
  testsupport::GameRun shot =
      RunLevel5("level5_shoot_target.txt", 270, {"Target Right", "Target Left", "Gun Pickup", "Player"});
  ASSERT_EQ(shot.exitCode, 0) << shot.out;
  ASSERT_EQ(shot.printed.size(), 4u) << shot.out;
  EXPECT_TRUE(Gone(shot.printed[0])) << shot.out;
  EXPECT_FALSE(Gone(shot.printed[1])) << "the other target stands";
  EXPECT_TRUE(Gone(shot.printed[2])) << "the pickup was taken";
  const auto& at = shot.printed[3]["position"];
  EXPECT_LT(std::hypot(at[0].get<float>(), at[2].get<float>()), 0.2f) << "the rewind brought the player back";

  testsupport::GameRun unarmed = RunLevel5("level5_shoot_without_gun.txt", 150, {"Target Right"});
  ASSERT_EQ(unarmed.printed.size(), 1u) << unarmed.out;
  EXPECT_FALSE(Gone(unarmed.printed[0])) << "without the gun the same turn and press fire nothing";
}

TEST(Level5Run, WalkingToTheFirstButtonAndPressingUseOpensTheDoor) {
  testsupport::GameRun used = RunLevel5("level5_press_door_button.txt", 240, {"Door", "Gate Target"});
  ASSERT_EQ(used.exitCode, 0) << used.out;
  ASSERT_EQ(used.printed.size(), 2u) << used.out;
  const float doorY = used.printed[0]["position"][1].get<float>();
  EXPECT_GT(doorY, 6.0f) << "the door slides up toward 7.1";
  EXPECT_LT(doorY, 7.1f);
  EXPECT_FALSE(Gone(used.printed[1])) << "the button's delayed wake-up ran";

  testsupport::GameRun walked = RunLevel5("level5_walk_to_button.txt", 240, {"Door", "Gate Target"});
  ASSERT_EQ(walked.printed.size(), 2u) << walked.out;
  EXPECT_FLOAT_EQ(walked.printed[0]["position"][1].get<float>(), 2.5f) << "no press, no door";
  EXPECT_TRUE(Gone(walked.printed[1]));
}

}  // namespace
