// Scripted headless runs of the shipped Level6 (the sword's training route) through the game's
// executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

// Plays scripted input through the game's executable in Level6 and checks gates, posts, the sword
// and the win screen from the state it prints. RunLevel6 starts the game for a given number of
// frames, and the tests read the returned entries in the order they asked for them. Gates and
// posts are judged by height, the sword by whether its loose object exists and its model in the
// hand, named here, is active. The last test compares the win times of two routes.
const std::string kHeld = "CameraRig/Main Camera/SwordRig/Hand/Model";

// The seed is fixed so that a script meets the same random choices on each run. The length is in
// frames, and the scripts share one preferences file.
testsupport::GameRun RunLevel6(const std::string& script, int frames, const std::vector<std::string>& prints) {
  std::vector<std::string> args = {"--headless", "--data", SB_DATA_DIR,
                                   "--prefs", ::testing::TempDir() + "/sb_level6_prefs",
                                   "--scene", "Level6", "--frames", std::to_string(frames), "--seed", "1",
                                   "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script};
  // The flags keep the order of the names, so printed[i] answers prints[i].
  for (const auto& p : prints) {
    args.push_back("--print");
    args.push_back(p);
  }
  return testsupport::RunGame(args);
}

// An entry without the key counts as present, so a check that something was taken needs an
// explicit false.
bool Exists(const nlohmann::json& j) { return j.value("exists", true); }
// Needs an entry with a position, as a const json has no fallback for a missing key.
float Y(const nlohmann::json& j) { return j["position"][1].get<float>(); }

// Both runs use the same length and the same prints. They differ in the script, so the second
// shows that taking the sword alone leaves gate and post as they were.
TEST(Level6Run, PickingUpTheSwordAndSwingingAtThePostOpensTheGate) {
  const std::vector<std::string> prints = {"LooseSword Start", kHeld, "Gate Swing", "Dummy Gate/Torso"};
  testsupport::GameRun swung = RunLevel6("level6_pickup_and_swing.txt", 300, prints);
  ASSERT_EQ(swung.exitCode, 0) << swung.out;
  ASSERT_EQ(swung.printed.size(), 4u) << swung.out;
  EXPECT_FALSE(Exists(swung.printed[0])) << "the sword on the ground was taken";
  EXPECT_TRUE(swung.printed[1].value("active", false)) << "and is in hand";
  EXPECT_GT(Y(swung.printed[2]), 2.0f) << "three hits knocked the post down and the gate rises";
  // The torso stands at about 1.55, as the second run checks, so below 1 it has come down.
  EXPECT_LT(Y(swung.printed[3]), 1.0f) << "the post's torso fell off its base";

  testsupport::GameRun walked = RunLevel6("level6_pickup_only.txt", 300, prints);
  ASSERT_EQ(walked.printed.size(), 4u) << walked.out;
  EXPECT_FALSE(Exists(walked.printed[0]));
  // Exact on purpose: a gate that had begun to rise even slightly would fail.
  EXPECT_FLOAT_EQ(Y(walked.printed[2]), 0.0f) << "no swings, no gate";
  EXPECT_NEAR(Y(walked.printed[3]), 1.55f, 0.01f) << "the post stands";
}

TEST(Level6Run, RunningIntoThePostAndSwingingAtPointBlankKnocksItDown) {
  // As players do by hand: flat out into the post, forward held through the swings.
  testsupport::GameRun run = RunLevel6("level6_run_into_post.txt", 360, {"Player", "Dummy Gate/Torso", "Gate Swing"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 3u) << run.out;
  EXPECT_LT(Y(run.printed[0]), 2.0f) << "the body is on the floor";
  EXPECT_LT(Y(run.printed[1]), 1.0f) << "the post fell";
  EXPECT_GT(Y(run.printed[2]), 2.0f) << "its gate rose, and the fallen post did not bar the way through it";
}

// One long run passes through the later stations in turn; the state at its end has to show that
// each of them worked.
TEST(Level6Run, TheWholeRouteBlocksThrowsAndPicksTheSwordUpAgain) {
  testsupport::GameRun run =
      RunLevel6("level6_finish.txt", 1100,
                {"Gate Block", "Gate Throw", "LooseSword", kHeld, "Player", "Level Flow/Canvas/Win Screen"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 6u) << run.out;
  EXPECT_GT(Y(run.printed[0]), 4.0f) << "blocking on the pad opened the second gate";
  EXPECT_GT(Y(run.printed[1]), 4.0f) << "the thrown sword knocked the window post down";
  // This and the next check belong together: the loose sword could be gone without being
  // recovered, but then the model in the hand would not be active.
  EXPECT_FALSE(Exists(run.printed[2])) << "the thrown sword was picked up again";
  EXPECT_TRUE(run.printed[3].value("active", false));
  EXPECT_GT(run.printed[4]["position"][2].get<float>(), 53.5f) << "on the finish pad, where the finish stops the body";
  EXPECT_TRUE(run.printed[5].value("active", false)) << "the win screen is up";
}

// The win screen's "mm:ss:mmm" in seconds.
float Seconds(const nlohmann::json& time) {
  const std::string t = time.value("text", std::string());
  // Anything but nine characters, missing text included, becomes -1, which the tests reject as no
  // finish.
  if (t.size() != 9) return -1.0f;
  // Reads minutes, seconds and milliseconds around the colons: "00:14:250" gives 14.25.
  return std::stof(t.substr(0, 2)) * 60.0f + std::stof(t.substr(3, 2)) + std::stof(t.substr(6, 3)) / 1000.0f;
}

TEST(Level6Run, MovingOnAsSoonAsEachGateIsUpBeatsTheRecordedRun) {
  const std::vector<std::string> time = {"Level Flow/Canvas/Win Screen/Time"};
  testsupport::GameRun designed = RunLevel6("level6_finish.txt", 1200, time);
  testsupport::GameRun faster = RunLevel6("level6_faster.txt", 1200, time);
  ASSERT_EQ(designed.printed.size(), 1u) << designed.out;
  ASSERT_EQ(faster.printed.size(), 1u) << faster.out;
  const float a = Seconds(designed.printed[0]), b = Seconds(faster.printed[0]);
  ASSERT_GT(a, 0.0f) << "the recorded run finishes";
  ASSERT_GT(b, 0.0f) << "the faster line finishes";
  // Demands a full second of gain: a recorded 18.0 s needs a faster line under 17.0 s.
  EXPECT_LT(b, a - 1.0f);
}

}  // namespace
