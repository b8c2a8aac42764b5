// Scripted-input runs of the shipped Level1 (Leap) through the game's executable.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

using testsupport::RunGame;
using RunResult = testsupport::GameRun;

// What one run printed for the player. It starts as not existing at the origin and stays so when
// no usable line turns up, so check `exists` before reading the coordinates.
struct Printed {
  bool exists = false;
  float x = 0, y = 0, z = 0;
};

// Plays a script from tests/scripts for the given number of frames and picks the player's state
// out of the JSON lines in the output. It uses EXPECT because a fatal gtest assertion can't be
// used in a function that returns a value. A failed run therefore still returns, usually with
// `exists` false.
Printed RunLevel1(const std::string& script, int frames) {
  const std::string prefs = ::testing::TempDir() + "/sb_level1_prefs";
  RunResult r = RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", "Level1", "--frames",
                         std::to_string(frames), "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script,
                         "--print", "Player"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  Printed p;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions switched off, a line that isn't JSON comes back as a discarded value, so
    // ordinary log output between the printed objects is skipped rather than throwing.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("path", "") != "Player") continue;
    // A missing "exists" key counts as existing, but a position is needed too. If several lines
    // match, the last one wins.
    p.exists = j.value("exists", true) && j.contains("position");
    if (p.exists) {
      p.x = j["position"][0];
      p.y = j["position"][1];
      p.z = j["position"][2];
    }
  }
  return p;
}

TEST(Level1RunTest, HoldingForwardForThreeSecondsRunsDownTheStraight) {
  const Printed standing = RunLevel1("run_forward.txt", 180);
  ASSERT_TRUE(standing.exists);
  EXPECT_GT(standing.z, 15.0f);
  EXPECT_NEAR(standing.x, 0.0f, 0.5f) << "straight ahead";
  EXPECT_GT(standing.y, 1.0f) << "not through the floor";
  EXPECT_LT(standing.y, 2.5f);

  const Printed crouched = RunLevel1("run_forward_crouched.txt", 180);
  ASSERT_TRUE(crouched.exists);
  EXPECT_GT(crouched.y, 0.5f) << "not through the floor";
  // The limit scales with the standing run: if that reached z = 20, the crouched one must stay
  // under 5.
  EXPECT_LT(crouched.z, standing.z * 0.25f) << "a crouch from standing still only slides";
}

// The double-jump pickup lies ahead-left of the spawn point. Taking it pulls the player back to
// the spawn under the rewind effect; the same run afterwards reaches the top of the 7.5 m ledge on
// the far floor with a second jump in the air, which the run without the pickup cannot.
TEST(Level1RunTest, TheDoubleJumpPickupRewindsToTheSpawnAndThenCarriesARunOntoTheHighLedge) {
  const std::string prefs = ::testing::TempDir() + "/sb_level1_prefs";
  // Each call is a fresh process playing a script from the start, so different frame counts show
  // the same run at different moments. `printed` is read in the order of the --print arguments: 0
  // the player, 1 the pickup, 2 the rewind symbol.
  auto run = [&](const std::string& script, int frames) {
    return RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", "Level1", "--frames",
                    std::to_string(frames), "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script,
                    "--print", "Player", "--print", "Double Jump Pickup", "--print", "Level Flow/Canvas/Rewind Symbol"});
  };
  // Index 0 is x, 1 is y and 2 is z. The entry must have a position, as a const lookup of a
  // missing key is undefined.
  auto at = [](const nlohmann::json& j, int i) { return j["position"][i].get<float>(); };

  RunResult pulled = run("level1_double_jump_ledge.txt", 62);  // a quarter second into the rewind
  ASSERT_EQ(pulled.exitCode, 0) << pulled.out;
  ASSERT_EQ(pulled.printed.size(), 3u) << pulled.out;
  // The default goes against the expectation, so a missing key fails the check instead of passing
  // it; the "active" checks do the same.
  EXPECT_FALSE(pulled.printed[1].value("exists", true)) << "taken";
  EXPECT_TRUE(pulled.printed[2].value("active", false)) << "the rewind symbol shows";
  EXPECT_GT(at(pulled.printed[0], 2), 3.0f) << "on the way back";

  RunResult back = run("level1_double_jump_ledge.txt", 170);
  ASSERT_EQ(back.printed.size(), 3u) << back.out;
  // Only x and z are measured, as the distance from the origin, where the level's spawn lies;
  // height is left out.
  EXPECT_LT(std::hypot(at(back.printed[0], 0), at(back.printed[0], 2)), 0.15f) << "at the spawn point";
  EXPECT_FALSE(back.printed[2].value("active", true)) << "the rewind is over";

  RunResult with = run("level1_double_jump_ledge.txt", 660);
  ASSERT_EQ(with.printed.size(), 3u) << with.out;
  // The player's position is its centre, 1.5 m above its feet, so standing on the 7.5 m ledge
  // reads 9.0 and standing on the floor reads 1.5.
  EXPECT_NEAR(at(with.printed[0], 1), 7.5f + 1.5f, 0.1f) << "standing on the ledge: " << with.out;
  EXPECT_GT(at(with.printed[0], 2), 122.0f);
  EXPECT_LT(at(with.printed[0], 2), 138.0f);

  RunResult without = run("level1_ledge_without_pickup.txt", 660);
  ASSERT_EQ(without.printed.size(), 3u) << without.out;
  EXPECT_TRUE(without.printed[1].value("exists", true)) << "the pickup was left alone";
  EXPECT_NEAR(at(without.printed[0], 1), 1.5f, 0.1f) << "still on the floor: " << without.out;
  EXPECT_LT(at(without.printed[0], 2), 122.0f) << "stopped at the ledge's foot";
  EXPECT_GT(at(without.printed[0], 2), 115.0f) << "after crossing the gap";
}

// Mean colourfulness (max - min channel) and the mean channel difference of two PNGs.
struct Compared {
  // Means on the 0 to 255 channel scale. All stay 0 if a picture can't be loaded or the sizes
  // differ.
  double colourA = 0, colourB = 0, difference = 0;
};
Compared ComparePngs(const std::string& a, const std::string& b) {
  Compared c;
  int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
  // The final 3 makes the loader convert to RGB whatever the file holds, which the three-byte
  // stride below relies on. `n` only receives the file's own channel count.
  unsigned char* pa = stbi_load(a.c_str(), &wa, &ha, &n, 3);
  unsigned char* pb = stbi_load(b.c_str(), &wb, &hb, &n, 3);
  EXPECT_TRUE(pa && pb) << a << " / " << b;
  EXPECT_TRUE(wa == wb && ha == hb);
  if (pa && pb && wa == wb && ha == hb) {
    // Widened before multiplying, so the product isn't computed in int.
    const long pixels = static_cast<long>(wa) * ha;
    for (long i = 0; i < pixels; ++i) {
      const unsigned char* x = pa + i * 3;
      const unsigned char* y = pb + i * 3;
      // A grey pixel such as (90, 90, 90) adds 0, while (200, 120, 80) adds 120.
      c.colourA += std::max({x[0], x[1], x[2]}) - std::min({x[0], x[1], x[2]});
      c.colourB += std::max({y[0], y[1], y[2]}) - std::min({y[0], y[1], y[2]});
      for (int k = 0; k < 3; ++k) c.difference += std::abs(int(x[k]) - int(y[k]));
    }
    c.colourA /= pixels;
    c.colourB /= pixels;
    // The sum covers three channels per pixel: a pixel differing by 10, 20 and 30 counts as 20.
    c.difference /= pixels * 3.0;
  }
  stbi_image_free(pa);
  stbi_image_free(pb);
  return c;
}

// A picture from just before the pickup and one a quarter second into the rewind: the second is
// drained of colour, fringed and bulged, and differs from the first all over.
TEST(Level1RunTest, AScreenshotMidRewindDiffersVisiblyFromOneBeforeIt) {
  const std::string dir = ::testing::TempDir();
  const std::string before = dir + "/sb_rewind_before.png", during = dir + "/sb_rewind_during.png";
  // Both pictures come from the same script. Frame 62 is a quarter second, or 15 frames at 60 a
  // second, into the rewind, which puts the pickup near frame 47, so frame 40 is still before it.
  for (const auto& [frames, file] : {std::pair{40, before}, std::pair{62, during}}) {
    RunResult r = RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", dir + "/sb_level1_prefs", "--scene",
                           "Level1", "--frames", std::to_string(frames), "--size", "320x180", "--input",
                           std::string(SB_SOURCE_DIR) + "/tests/scripts/level1_double_jump_ledge.txt",
                           "--screenshot", file},
                          true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
  }
  const Compared c = ComparePngs(before, during);
  // This also gives the halving check below a meaningful base: a first picture with almost no
  // colour would leave nothing to drain.
  EXPECT_GT(c.colourA, 20.0) << "the level in colour";
  EXPECT_LT(c.colourB, c.colourA * 0.5) << "grey during the rewind: " << c.colourA << " -> " << c.colourB;
  EXPECT_GT(c.difference, 8.0) << "a different picture";
  std::filesystem::remove(before);
  std::filesystem::remove(during);
}

}  // namespace

