// The shipped Level7 (grunts and a reacher in an arena) through the game's executable: the
// enemies sleep until the player reaches the arena's mouth, then walk up and fight; the
// scripted finish cuts both waves down, the gate sinks and the gold gate ends the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

testsupport::GameRun RunLevel7(const std::string& script, float seconds, const std::vector<std::string>& prints) {
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_level7_prefs_" + script,
                                   "--scene", "Level7", "--frames", std::to_string(static_cast<int>(seconds * 60)),
                                   "--seed", "1", "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args, /*withStderr=*/true);
}

bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
bool Active(const nlohmann::json& j) { return j.value("active", false); }
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }

// Blade contacts with the player fast enough to hurt (the strike logs "rel vel: <speed>" for every
// contact; 10 m/s or more deals its damage).
int Strikes(const std::string& out) {
  int n = 0;
  for (size_t at = out.find("rel vel: "); at != std::string::npos; at = out.find("rel vel: ", at + 1))
    if (std::stof(out.substr(at + 9)) >= 10.0f) ++n;
  return n;
}

const std::vector<std::string> kEnemies = {"Wave 1/Grunt 1", "Wave 2/Grunt 2", "Wave 2/Reacher"};

TEST(Level7Run, TheFinishCutsDownBothWavesAndRunsThroughTheSunkenGate) {
  std::vector<std::string> prints = {"Gate", "Level Flow/Canvas/Win Screen", "Level Flow/Canvas/Win Screen/Time"};
  prints.insert(prints.end(), kEnemies.begin(), kEnemies.end());
  testsupport::GameRun run = RunLevel7("level7_finish.txt", 30, prints);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), prints.size()) << run.out;
  EXPECT_LT(Y(run.printed[0]), -2.0f) << "the gate sank once every enemy was down";
  EXPECT_TRUE(Active(run.printed[1])) << "the win screen is up";
  EXPECT_FALSE(run.printed[2].value("text", std::string()).empty());
  EXPECT_FALSE(Exists(run.printed[3])) << "the first grunt fell early on and its body was cleared away";
}

TEST(Level7Run, EnemiesSleepUntilTheArenaThenWalkUpAndFight) {
  // At the spawn nothing is awake; at the arena's mouth the first grunt wakes and walks up; a
  // player who neither swings nor blocks is struck, but not in the first seconds.
  testsupport::GameRun start = RunLevel7("run_forward_crouched.txt", 2, {"Wave 1", "Wave 2"});
  ASSERT_EQ(start.printed.size(), 2u) << start.out;
  EXPECT_FALSE(Active(start.printed[0]));
  EXPECT_FALSE(Active(start.printed[1]));

  const std::vector<std::string> prints = {"Wave 1/Grunt 1/Pelvis", "Level Flow/Canvas/Death Screen", "Wave 2"};
  testsupport::GameRun early = RunLevel7("level7_stand_still.txt", 5.5f, prints);
  ASSERT_EQ(early.printed.size(), 3u) << early.out;
  EXPECT_LT(early.printed[0]["position"][2].get<float>(), 25.0f) << "the grunt walked up from 28 m";
  EXPECT_FALSE(Active(early.printed[1])) << "three seconds after it woke the player still lives";
  EXPECT_EQ(Strikes(early.out), 0) << "and has not been struck yet";

  testsupport::GameRun late = RunLevel7("level7_stand_still.txt", 20, prints);
  ASSERT_EQ(late.printed.size(), 3u) << late.out;
  EXPECT_GE(Strikes(late.out), 2) << "the grunt's blade struck the player who stood still, hard enough to hurt";
  EXPECT_FALSE(Active(late.printed[2])) << "the second wave waits for the first to fall";
}

// The win screen's "mm:ss:mmm" in seconds.
float Seconds(const nlohmann::json& time) {
  const std::string t = time.value("text", std::string());
  if (t.size() != 9) return -1.0f;
  return std::stof(t.substr(0, 2)) * 60.0f + std::stof(t.substr(3, 2)) + std::stof(t.substr(6, 3)) / 1000.0f;
}

TEST(Level7Run, MeetingTheGruntsAStepIntoTheArenaBeatsTheRecordedRun) {
  const std::vector<std::string> time = {"Level Flow/Canvas/Win Screen/Time"};
  testsupport::GameRun designed = RunLevel7("level7_finish.txt", 30, time);
  testsupport::GameRun faster = RunLevel7("level7_faster.txt", 30, time);
  ASSERT_EQ(designed.printed.size(), 1u) << designed.out;
  ASSERT_EQ(faster.printed.size(), 1u) << faster.out;
  const float a = Seconds(designed.printed[0]), b = Seconds(faster.printed[0]);
  ASSERT_GT(a, 0.0f) << "the recorded run finishes";
  ASSERT_GT(b, 0.0f) << "the faster line finishes";
  EXPECT_LT(b, a - 2.0f);
}

}  // namespace
