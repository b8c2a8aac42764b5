// Level8 to Level11's recorded runs through the game's executable: each finishes its level with
// seed 1 at 30, 60, 120, 144 and 240 frames a second, the win screen up and the finish times within
// 0.05 s of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

// Plays a level's input script once per frame rate, each in its own run of the game, and reads the
// finish time from the win screen text that the run prints. A failed run ends that level's test at
// once, so the spread is only taken over all five times.
const char* const kWin = "Level Flow/Canvas/Win Screen/Time";

struct Level {
  const char* scene;
  const char* script;
  double seconds;  // game time the run gets
};

// "00:12:633" in seconds.
double Seconds(const std::string& t) {
  // Reads by fixed position, so the minutes and seconds need two digits each and the milliseconds
  // three: 0 * 60 + 12 + 633 / 1000 = 12.633.
  return std::stoi(t.substr(0, 2)) * 60.0 + std::stoi(t.substr(3, 2)) + std::stoi(t.substr(6, 3)) / 1000.0;
}

class LevelRates : public ::testing::TestWithParam<Level> {};

TEST_P(LevelRates, TheRecordedRunFinishesAtEveryFrameRate) {
  const Level& l = GetParam();
  std::vector<double> times;
  for (const double fps : {30.0, 60.0, 120.0, 144.0, 240.0}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps");
    // The frame count is derived from dt to give every rate the same game time: 23 s is about 690
    // frames at 30 fps and 5520 at 240.
    const double dt = 1.0 / fps;
    // A folder per level and rate keeps one run's saves out of the next.
    const std::string prefs = ::testing::TempDir() + "/sb_rates_" + l.scene + "_" + std::to_string(static_cast<int>(fps));
    testsupport::GameRun r = testsupport::RunGame(
        {"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", l.scene, "--seed", "1", "--dt", std::to_string(dt),
         "--frames", std::to_string(static_cast<int>(l.seconds / dt)), "--input",
         std::string(SB_SOURCE_DIR) + "/tests/scripts/" + l.script, "--print", kWin});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(r.printed.size(), 1u) << r.out;
    ASSERT_TRUE(r.printed[0].value("active", false)) << "the win screen is up: " << r.out;
    times.push_back(Seconds(r.printed[0].value("text", "")));
  }
  const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
  EXPECT_LE(*hi - *lo, 0.05) << "from " << *lo << " to " << *hi << " s";
}

// The scene name becomes the test's suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Levels, LevelRates,
                         ::testing::Values(Level{"Level8", "level8_finish.txt", 23}, Level{"Level9", "level9_finish.txt", 13},
                                           Level{"Level10", "level10_finish.txt", 15},
                                           Level{"Level11", "level11_finish.txt", 21}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
