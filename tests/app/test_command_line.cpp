// The executable's headless command line, run as a player or CI would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/run_game.h"

namespace fs = std::filesystem;

namespace {

using testsupport::GameRun;

// Splits a test's fixed argument line on spaces (paths here never hold any) and runs the game with
// its standard error captured too.
GameRun RunGame(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  // Splits on whitespace only and knows no quotes, so an argument that holds a space must go to
  // testsupport::RunGame as a list instead.
  for (std::string w; in >> w;) words.push_back(w);
  return testsupport::RunGame(words, true);
}

// Builds a small data folder from the real layers.json, a scene list naming Menu and Level0, and
// an empty Menu. Level0.json is left to the caller. The folder is wiped first so nothing from an
// earlier run stays behind, which means two tests sharing a name would delete each other's files.
std::string TempData(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("sb_cli_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  fs::copy_file(fs::path(SB_DATA_DIR) / "layers.json", dir / "layers.json");
  // The unnamed stream closes at the end of its statement, so the file is complete on disk before
  // the game starts.
  std::ofstream(dir / "scenes.json") << R"({"scenes":["Menu","Level0"]})";
  std::ofstream(dir / "scenes/Menu.json") << R"({"objects":[]})";
  return dir.string();
}

}  // namespace

TEST(CommandLine, ShippedLevelRunsHeadlessAndPrintsObjects) {
  // NoSuchThing covers the miss: a name without an object must still print a line, with exists
  // false, and must not fail the run.
  GameRun r = RunGame("--data " + std::string(SB_DATA_DIR) + " --headless --scene Level0 --frames 60 --print Player --print NoSuchThing --prefs " +
                  (fs::temp_directory_path() / "sb_cli_prefs").string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("{\"path\":\"NoSuchThing\",\"exists\":false}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"path\":\"Player\",\"position\":["), std::string::npos) << r.out;
}

TEST(CommandLine, EverySceneInTheBuildListLoads) {
  std::ifstream list(fs::path(SB_DATA_DIR) / "scenes.json");
  std::string text((std::istreambuf_iterator<char>(list)), {});
  // Walks the build indexes until the game reports that there is none. The bound of 32 only stops
  // a runaway loop, so scenes from index 32 on would not be tried.
  for (int i = 0; i < 32; ++i) {
    GameRun r = RunGame("--data " + std::string(SB_DATA_DIR) + " --headless --scene-index " + std::to_string(i) +
                    " --frames 3 --prefs " + (fs::temp_directory_path() / "sb_cli_prefs").string());
    // Checked before the exit code, because the run past the end of the list is not expected to
    // succeed.
    if (r.out.find("no scene at build index") != std::string::npos) {
      // With only one scene the message would come at index 1 and fail here; with two it comes at
      // 2 and passes.
      EXPECT_GE(i, 2) << "the menu and the first level must exist";
      break;
    }
    EXPECT_EQ(r.exitCode, 0) << "scene index " << i << ": " << r.out;
  }
}

TEST(CommandLine, UnknownComponentTypeFailsWithFileAndTypeNamed) {
  std::string dir = TempData("badtype");
  // Valid JSON with an unregistered type, so the failure comes from the component lookup and not
  // from parsing.
  std::ofstream(dir + "/scenes/Level0.json") << R"({"objects":[{"name":"X","components":[{"type":"Flubber"}]}]})";
  GameRun r = RunGame("--data " + dir + " --headless --scene Level0 --frames 5");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.out.find("scenes/Level0.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Flubber"), std::string::npos) << r.out;
}

TEST(CommandLine, BadInputScriptIsRefusedWithItsLineNumber) {
  std::string dir = TempData("badscript");
  std::ofstream(dir + "/scenes/Level0.json") << R"({"objects":[]})";
  std::ofstream(dir + "/bad.txt") << "0 axis Vertical 1\nlater down Jump\n";
  GameRun r = RunGame("--data " + dir + " --headless --scene Level0 --frames 5 --input " + dir + "/bad.txt");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.out.find("bad.txt:2:"), std::string::npos) << r.out;
}

TEST(CommandLine, SameSeedAndInputGiveTheSameNumbersOnEveryRun) {
  // The stored preferences are part of what a run starts from: both runs start from none (the
  // first start of a game creates its save record and says so in the log).
  const fs::path prefs = fs::temp_directory_path() / "sb_cli_seed_prefs";
  const std::string args = "--data " + std::string(SB_DATA_DIR) + " --headless --scene Level0 --frames 300 --seed 7 --input " +
                           std::string(SB_DATA_DIR) + "/../tests/scripts/jump_and_strafe.txt --print Player --print CameraRig --prefs " +
                           prefs.string();
  fs::remove_all(prefs);
  GameRun first = RunGame(args);
  // Drops what the first run stored; otherwise the second would find a save record and its log
  // would differ.
  fs::remove_all(prefs);
  GameRun second = RunGame(args);
  ASSERT_EQ(first.exitCode, 0) << first.out;
  // Keeps the comparison below from passing on two equal outputs that never printed the player.
  EXPECT_NE(first.out.find("\"path\":\"Player\",\"position\""), std::string::npos) << first.out;
  // Compares the whole captured output, log lines included, so a message holding a clock time or a
  // duration would break this test.
  EXPECT_EQ(first.out, second.out);
}

TEST(CommandLine, PrintedRotationShowsTheCameraRigTurn) {
  const std::string data = std::string(SB_DATA_DIR);
  const std::string common = "--data " + data + " --headless --scene Level5 --frames 100 --print CameraRig --prefs " +
                             (fs::temp_directory_path() / "sb_cli_prefs").string();
  const fs::path script = fs::temp_directory_path() / "sb_cli_turn.txt";
  // On a 1/60 s grid the times fall at frames 30.5 and 36.5, half a frame from either neighbour,
  // so rounding cannot shift an edge. Six frames of 5 make 30. The axis name is quoted because it
  // holds a space.
  std::ofstream(script) << "0.5083 axis \"Mouse X\" 5\n0.6083 axis \"Mouse X\" 0\n";  // 30 degrees right
  // The control run: it shows the rig faces 0 without input, so the 30 degrees below come from the
  // script alone.
  GameRun still = RunGame(common);
  GameRun turned = RunGame(common + " --input " + script.string());
  // Asserted, not expected, because the checks below index the first printed object.
  ASSERT_EQ(still.printed.size(), 1u) << still.out;
  ASSERT_EQ(turned.printed.size(), 1u) << turned.out;
  EXPECT_NEAR(still.printed[0]["rotation"][1].get<float>(), 0.0f, 0.01f);
  EXPECT_NEAR(turned.printed[0]["rotation"][1].get<float>(), 30.0f, 0.5f) << turned.out;
}

TEST(CommandLine, QualityPresetIsChosenOnTheCommandLine) {
  // Shadows are drawn on the high preset only; the preset holds over the game's graphics setting.
  const std::regex shadow("shadow ([0-9]+)");
  for (auto [level, shadows] : {std::pair{"0", false}, std::pair{"5", true}}) {
    GameRun r = RunGame("--data " + std::string(SB_DATA_DIR) + " --headless --scene Level5 --frames 2 --stats --quality " +
                        level + " --screenshot " + (fs::temp_directory_path() / "sb_cli_quality.png").string() +
                        " --prefs " + (fs::temp_directory_path() / "sb_cli_prefs").string());
    std::smatch m;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_TRUE(std::regex_search(r.out, m, shadow)) << r.out;
    // Only zero against nonzero is compared, so adding objects to the level does not upset the
    // test.
    EXPECT_EQ(std::stoi(m[1]) > 0, shadows) << "quality " << level << ": " << r.out;
  }
  // 6 and -1 lie just outside the presets 0 to 5, 2.5 is not whole and the last is a word. Each
  // must end with exit code 2 and name the option.
  for (const char* bad : {"6", "-1", "2.5", "high"}) {
    GameRun r = RunGame(std::string("--headless --frames 1 --quality ") + bad);
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.out.find("--quality"), std::string::npos) << r.out;
  }
}

TEST(CommandLine, BadNumbersAndAFolderAsInputAreRefusedWithAReason) {
  std::string dir = TempData("badargs");
  std::ofstream(dir + "/scenes/Level0.json") << R"({"objects":[]})";
  const std::string base = "--data " + dir + " --headless --scene Level0 ";
  struct Case {
    std::string args, message;
  };
  // Some values look harmless only after conversion. 4294967297 is 2^32 + 1 and would become index
  // 1 if cut to 32 bits; 1e-400 is too small for a double and would become 0; 4294967296 is one
  // past the largest 32-bit seed.
  const Case cases[] = {
      {base + "--frames nan", "--frames expects a whole number"},
      {base + "--frames inf", "--frames expects"},
      {base + "--frames -3", "--frames expects"},
      {base + "--frames 2.5", "--frames expects"},
      {base + "--frames 5 --dt nan", "--dt expects seconds"},
      {base + "--frames 5 --dt 0", "--dt expects"},
      {base + "--frames 5 --dt 1e-400", "--dt expects"},
      {"--data " + dir + " --headless --frames 5 --scene-index -5", "--scene-index expects a build index"},
      {"--data " + dir + " --headless --frames 5 --scene-index 1e300", "--scene-index expects"},
      {"--data " + dir + " --headless --frames 5 --scene-index 4294967297", "--scene-index expects"},
      {base + "--frames 5 --seed 1e300", "--seed expects"},
      {base + "--frames 5 --seed -1", "--seed expects"},
      {base + "--frames 5 --seed 4294967296", "--seed expects"},
      {base + "--frames 5 --speed nan", "--speed expects"},
      {base + "--frames 5 --speed 0", "--speed expects"},
      {base + "--frames 5 --input " + dir + "/scenes", "is a folder"},
      {base + "--frames 5 --input /dev/zero", "not a regular file"},
      {base + "--frames 5 --input " + dir + "/pipe", "not a regular file"},
      {base + "--frames 0x10", "--frames expects"},
      {base + "--frames 1e2", "--frames expects"},
      {base + "--frames +5", "--frames expects"},
      {base + "--frames 5 --seed 0x10", "--seed expects"},
  };
  // The pipe must exist before the loop reaches its case. Nothing ever writes to it, so a game
  // that opened it for plain reading would hang instead of refusing it.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  for (const Case& c : cases) {
    // Adds the argument line to each failure message, since all cases share the same checks.
    SCOPED_TRACE(c.args);
    GameRun r = RunGame(c.args);
    EXPECT_NE(r.exitCode, 0) << r.out;
    // A crash also gives a nonzero code, so a run ended by a signal, reported as -1, is ruled out
    // separately from a proper refusal.
    EXPECT_NE(r.exitCode, -1) << "ended by a signal";
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // The largest seed is still a seed.
  GameRun r = RunGame(base + "--frames 2 --seed 4294967295");
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(CommandLine, TheMenuIsWorkedWithArrowKeysOrAPadAlone) {
  struct Case {
    const char* script;
    bool targets;  // the level reached has shooting targets
  } cases[] = {{"menu_keys_to_level1.txt", false}, {"menu_pad_to_level0.txt", false}};
  for (const Case& c : cases) {
    // Passes the words as a list because "Target Right" holds a space, which the helper above
    // would split in two.
    GameRun r = testsupport::RunGame(
        {"--data", SB_DATA_DIR, "--headless", "--scene", "Menu", "--frames", "40", "--input",
         std::string(SB_DATA_DIR) + "/../tests/scripts/" + c.script, "--print", "Player", "--print", "Target Right",
         "--prefs", (fs::temp_directory_path() / "sb_cli_prefs").string()},
        true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // One entry for each --print, in the order given: the player first, then the target.
    ASSERT_EQ(r.printed.size(), 2u) << r.out;
    // An object that is not found prints exists false and no position, so a position here means a
    // level with a player was loaded from the menu.
    EXPECT_TRUE(r.printed[0].contains("position")) << c.script << ": no level was started\n" << r.out;
    EXPECT_EQ(r.printed[1].contains("position"), c.targets) << c.script << "\n" << r.out;
  }
}
