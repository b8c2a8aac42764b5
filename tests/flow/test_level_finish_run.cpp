// Scripted headless runs of the shipped levels to their finish through the game's executable:
// the time lands in the stored preferences in the serializer's form and the next start's level
// list shows it; and a program outside the game watches the splitter record while a level plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "flow/player_save.h"
#include "flow/timer.h"
#include "platform/data/xml_record.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameRun;

// Both tests run programs as separate processes and judge them only by exit code, printed JSON and
// the preferences directory. The first plays a level and then opens the menu on the same
// directory, so the time has to survive on disk between two processes. The second reads the
// samples that a probe program prints while the game plays.
std::string Script(const std::string& name) { return std::string(SB_SOURCE_DIR) + "/tests/scripts/" + name; }

// Returns a path that does not exist yet: leftovers are removed and nothing is created, so a run
// starts without stored times. The process id keeps test processes running side by side out of
// each other's directory.
fs::path FreshPrefs(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("sb_finish_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// The first printed object with this path, or null. The pointer leads into `r.printed`, so `r`
// must outlive it. The is_object test comes first because value() throws on any other JSON type.
const nlohmann::json* Printed(const GameRun& r, const std::string& path) {
  for (const auto& j : r.printed)
    if (j.is_object() && j.value("path", "") == path) return &j;
  return nullptr;
}

TEST(LevelFinishRun, AFinishedLevelsTimeIsStoredAndListedAtTheNextStart) {
  const struct {
    const char* scene;
    const char* script;
    int frames;
    size_t level;
  } runs[] = {{"Level0", "level0_finish.txt", 900, 0}, {"Level5", "level5_finish.txt", 1440, 5}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.scene);
    const fs::path prefs = FreshPrefs(run.scene);
    GameRun played = testsupport::RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs.string(), "--scene",
                                           run.scene, "--frames", std::to_string(run.frames), "--input",
                                           Script(run.script), "--print", "Level Flow/Canvas/Win Screen/Time"});
    ASSERT_EQ(played.exitCode, 0) << played.out;
    const nlohmann::json* shown = Printed(played, "Level Flow/Canvas/Win Screen/Time");
    ASSERT_TRUE(shown && shown->value("active", false)) << "the win screen is up: " << played.out;

    std::ifstream file(prefs / "prefs.json");
    // With exceptions off, a missing or broken file gives a discarded value, which fails the
    // is_object check below with a readable message.
    nlohmann::json stored = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(stored.is_object() && stored.contains("save")) << "no save record in " << prefs;
    const std::string text = stored["save"].get<std::string>();
    game::PlayerSave save;
    std::string error;
    ASSERT_TRUE(game::PlayerSave::Deserialize(text, save, error)) << error;
    const float time = save.TimeOf(static_cast<int>(run.level));
    EXPECT_GT(time, 3.0f);
    EXPECT_LT(time, 30.0f);  // the routes take their pickups first
    // The directory started empty, so a time at any other index means the finish was stored under
    // the wrong level.
    for (size_t i = 0; i < save.times.size(); ++i) {
      if (i != run.level) {
        EXPECT_EQ(save.times[i], 0.0f) << i;
      }
    }
    // The element at the level's index, exactly as the serializer writes the float.
    std::istringstream lines(text);
    // Whole lines are kept, indentation included, so the comparison below also pins the four
    // leading spaces.
    std::vector<std::string> floats;
    for (std::string line; std::getline(lines, line);)
      if (line.find("<float>") != std::string::npos) floats.push_back(line);
    // Must stop the test on failure, since `floats` is indexed by level next.
    ASSERT_EQ(floats.size(), 100u);
    EXPECT_EQ(floats[run.level], "    <float>" + engine::XmlRecord::FormatFloat(time) + "</float>");
    EXPECT_EQ((*shown)["text"], game::Timer::GetFormattedTime(time));

    const std::string entry = "Canvas/Level List/Level " + std::to_string(run.level) + "/Time";
    GameRun menu = testsupport::RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs.string(), "--scene",
                                         "Menu", "--frames", "2", "--print", entry});
    ASSERT_EQ(menu.exitCode, 0) << menu.out;
    const nlohmann::json* listed = Printed(menu, entry);
    ASSERT_NE(listed, nullptr) << menu.out;
    EXPECT_EQ((*listed)["text"], game::Timer::GetFormattedTime(time));
    fs::remove_all(prefs);
  }
}

TEST(LevelFinishRun, AToolOutsideTheGameWatchesTheSplitterRecordRiseAndTheLevelBeaten) {
  const fs::path prefs = FreshPrefs("probe");
  GameRun probe = testsupport::RunProgram(
      SB_PROBE, {"--until-beaten", "--timeout", "60", "--run", SB_BIN, "--headless", "--speed", "4", "--data",
                 SB_DATA_DIR, "--prefs", prefs.string(), "--scene", "Level0", "--input", Script("level0_finish.txt")});
  // Removed before the first assertion, so a failed one leaves no directory behind.
  fs::remove_all(prefs);
  ASSERT_EQ(probe.exitCode, 0) << probe.out;
  ASSERT_GE(probe.printed.size(), 3u) << probe.out;
  EXPECT_EQ(probe.printed.front()["records"], 1) << "exactly one record carries the marker";
  // Below any real time, so the first sample passes the order check but is not counted as a rise:
  // 0, 0, 0.5 gives one rise.
  double last = -1.0;
  int rises = 0, beatenSamples = 0;
  for (const auto& s : probe.printed) {
    if (!s.contains("inGameTime")) continue;
    EXPECT_EQ(s["levelID"], 0);
    EXPECT_EQ(s["isLoading"], 0);
    // The beaten sample skips the time checks, so `last` stays the latest time seen before it.
    if (s["levelBeaten"] == 1) {
      ++beatenSamples;
      continue;
    }
    const double t = s["inGameTime"];
    // Equal neighbours are allowed, as two samples may see the same time; only a drop fails.
    EXPECT_GE(t, last) << probe.out;
    if (t > last && last >= 0.0) ++rises;
    last = t;
  }
  EXPECT_GE(rises, 10) << "the time was seen rising while the level played: " << probe.out;
  EXPECT_GT(last, 5.0);
  EXPECT_EQ(beatenSamples, 1);
  EXPECT_EQ(probe.printed.back()["reason"], "beaten");
}

}  // namespace
