// The first four levels' recorded runs through the game's executable: each finishes its level
// with seed 1 at 30, 60, 120, 144 and 240 frames a second, the win screen up and the times close
// together; each level's faster line beats its recorded run; and the run that leaves out
// Level3's mechanic does not finish it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

using testsupport::GameRun;

const char* const kWin = "Level Flow/Canvas/Win Screen/Time";

struct Played {
  bool won = false;
  std::string time;
  std::string out;
};

Played Play(const std::string& scene, const std::string& script, double dt, double seconds) {
  const std::string prefs = ::testing::TempDir() + "/sb_campaign_" + scene + "_" + std::to_string(static_cast<int>(1 / dt));
  GameRun r = testsupport::RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", scene, "--seed", "1",
                                    "--dt", std::to_string(dt), "--frames", std::to_string(static_cast<int>(seconds / dt)),
                                    "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script, "--print", kWin});
  Played p;
  p.out = r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
  for (const auto& j : r.printed)
    if (j.is_object() && j.value("path", "") == kWin) {
      p.won = j.value("active", false);
      p.time = j.value("text", "");
    }
  return p;
}

// "00:12:633" in seconds.
double Seconds(const std::string& t) {
  return std::stoi(t.substr(0, 2)) * 60.0 + std::stoi(t.substr(3, 2)) + std::stoi(t.substr(6, 3)) / 1000.0;
}

struct Level {
  const char* scene;
  const char* script;
  double seconds;    // game time the run gets
  double spread;     // how far apart the finish times may lie over the rates
};

class CampaignFinish : public ::testing::TestWithParam<Level> {};

TEST_P(CampaignFinish, TheRecordedRunFinishesAtEveryFrameRate) {
  const Level& l = GetParam();
  std::vector<double> times;
  for (const double fps : {30.0, 60.0, 120.0, 144.0, 240.0}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps");
    const Played p = Play(l.scene, l.script, 1.0 / fps, l.seconds);
    ASSERT_TRUE(p.won) << "the win screen is up: " << p.out;
    times.push_back(Seconds(p.time));
  }
  const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
  EXPECT_LE(*hi - *lo, l.spread) << "from " << *lo << " to " << *hi << " s";
  EXPECT_GT(*lo, 8.0) << "a real route, not a shortcut";
}

// Level2's spread is wider: its vaults still run a little faster at 30 frames a second.
INSTANTIATE_TEST_SUITE_P(Levels, CampaignFinish,
                         ::testing::Values(Level{"Level0", "level0_finish.txt", 16, 0.05},
                                           Level{"Level1", "level1_finish.txt", 17, 0.05},
                                           Level{"Level2", "level2_finish.txt", 17, 0.08},
                                           Level{"Level3", "level3_finish.txt", 26, 0.05}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Each level has a faster line than its recorded run, at 60 frames a second (Level3's turns the
// view by frames of "Mouse X", so it holds at that rate only).
TEST(CampaignFasterLine, EachFasterLineBeatsTheRecordedRun) {
  for (const char* scene : {"Level0", "Level1", "Level2", "Level3"}) {
    SCOPED_TRACE(scene);
    std::string lower = scene;
    lower[0] = 'l';
    const Played route = Play(scene, lower + "_finish.txt", 1.0 / 60.0, 26);
    const Played faster = Play(scene, lower + "_faster_line.txt", 1.0 / 60.0, 26);
    ASSERT_TRUE(route.won && faster.won) << route.out << faster.out;
    EXPECT_LT(Seconds(faster.time), Seconds(route.time) - 0.03) << faster.time << " against " << route.time;
  }
}

// Level3 asks for the surf: the same run that lets go of the slope half way over the chasm, or
// never steers onto it, ends in the kill volume instead.
TEST(CampaignFinishWithout, Level3sRunThatLetsGoOfTheSlopeFalls) {
  for (const char* script : {"level3_let_go.txt", "naive_forward.txt"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(Play("Level3", script, 1.0 / 60.0, 15).won);
  }
}

}  // namespace
