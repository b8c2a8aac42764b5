// The game's executable keeps the best run's ghost in its save folder and shows it at the next
// start of the level, unless the stored setting says off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "flow/ghost_file.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameRun;

const nlohmann::json* Printed(const GameRun& r, const std::string& path) {
  for (const auto& j : r.printed)
    if (j.is_object() && j.value("path", "") == path) return &j;
  return nullptr;
}

TEST(GhostRun, AFinishedRunIsKeptInTheSaveFolderAndRunsBesideTheNextStart) {
  const fs::path prefs = fs::temp_directory_path() / ("sb-ghost-" + std::to_string(::getpid()));
  fs::remove_all(prefs);
  const std::vector<std::string> base{"--headless", "--data", SB_DATA_DIR, "--prefs", prefs.string(), "--scene", "Level0"};
  auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return testsupport::RunGame(args);
  };
  const GameRun finished = run({"--frames", "900", "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/level0_finish.txt",
                                "--print", "Level Flow/Canvas/Win Screen"});
  ASSERT_EQ(finished.exitCode, 0) << finished.out;
  const nlohmann::json* win = Printed(finished, "Level Flow/Canvas/Win Screen");
  ASSERT_TRUE(win && win->value("active", false)) << finished.out;

  std::ifstream file(prefs / "ghosts" / "Level0.ghost", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  game::GhostRecording ghost;
  std::string why;
  ASSERT_TRUE(game::DecodeGhost(bytes.str(), ghost, why)) << why;
  EXPECT_EQ(ghost.level, "Level0");
  EXPECT_GT(ghost.runTime, 8.0f);

  // 60 frames of one step each after the next start, the ghost stands where the run was after 59
  // steps (the pose the player's own body would show).
  const GameRun next = run({"--frames", "60", "--dt", "0.02", "--print", "Level Flow/Ghost/Figure", "--print", "Level Flow/Ghost"});
  ASSERT_EQ(next.exitCode, 0) << next.out;
  const nlohmann::json* figure = Printed(next, "Level Flow/Ghost/Figure");
  const nlohmann::json* root = Printed(next, "Level Flow/Ghost");
  ASSERT_TRUE(figure && root) << next.out;
  EXPECT_TRUE(figure->value("active", false));
  const game::GhostSample at = ghost.At(59.0);
  const auto& p = (*root)["position"];
  EXPECT_NEAR(p[0].get<float>(), at.position.x, 0.01f);
  EXPECT_NEAR(p[1].get<float>(), at.position.y, 0.01f);
  EXPECT_NEAR(p[2].get<float>(), at.position.z, 0.01f);

  // Stored off, the same start shows none.
  nlohmann::json store;
  std::ifstream(prefs / "prefs.json") >> store;
  store["ghost"] = "off";
  std::ofstream(prefs / "prefs.json") << store.dump();
  const GameRun off = run({"--frames", "5", "--print", "Level Flow/Ghost/Figure"});
  ASSERT_EQ(off.exitCode, 0) << off.out;
  const nlohmann::json* hidden = Printed(off, "Level Flow/Ghost/Figure");
  ASSERT_TRUE(hidden) << off.out;
  EXPECT_FALSE(hidden->value("active", true));
  fs::remove_all(prefs);
}

}  // namespace
