// The settings and the console through the game's executable, as a player meets them: lines typed
// into the console from an input script, settings changed on the settings screen with the keys
// and still there after the program starts again, the field of view and the graphics switch
// showing in the picture.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/debug1.h"
#include "flow/player_save.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameRun;

std::string Script(const std::string& name) { return std::string(SB_SOURCE_DIR) + "/tests/scripts/" + name; }

fs::path FreshPrefs(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("sb-settings-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A store holding only a save record (as the game writes it) of the given settings.
fs::path PrefsWith(const std::string& name, const game::PlayerSave& save) {
  const fs::path p = FreshPrefs(name);
  std::ofstream(p / "prefs.json") << nlohmann::json{{"save", save.Serialize()}}.dump();
  return p;
}

GameRun RunWith(const fs::path& prefs, std::vector<std::string> args) {
  std::vector<std::string> all{"--headless", "--data", SB_DATA_DIR, "--prefs", prefs.string()};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::RunGame(all);
}

const nlohmann::json* Printed(const GameRun& r, const std::string& path) {
  for (const auto& j : r.printed)
    if (j.is_object() && j.value("path", "") == path) return &j;
  return nullptr;
}

game::PlayerSave StoredSave(const fs::path& prefs) {
  std::ifstream f(prefs / "prefs.json");
  const nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  game::PlayerSave s;
  std::string error;
  EXPECT_TRUE(j.is_object() && j.contains("save")) << "no save record in " << prefs;
  if (j.is_object() && j.contains("save")) {
    EXPECT_TRUE(game::PlayerSave::Deserialize(j["save"], s, error)) << error;
  }
  return s;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Mean absolute difference per channel, 0..255.
  double DiffFrom(const Image& o) const {
    if (w != o.w || h != o.h || rgba.empty()) return 255.0;
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(rgba[i]) - int(o.rgba[i]));
    return sum / static_cast<double>(rgba.size());
  }
  // Pixels of the level's orange accent (the ramps).
  int Orange() const {
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      if (rgba[i] > 180 && rgba[i + 1] > 70 && rgba[i + 1] < 170 && rgba[i + 2] < 90) ++n;
    return n;
  }
};

Image Load(const fs::path& file) {
  Image img;
  int n = 0;
  unsigned char* px = stbi_load(file.c_str(), &img.w, &img.h, &n, 4);
  EXPECT_NE(px, nullptr) << file;
  if (px) {
    img.rgba.assign(px, px + static_cast<size_t>(img.w) * img.h * 4);
    stbi_image_free(px);
  }
  return img;
}

Image Screenshot(const fs::path& prefs, const std::string& file) {
  const fs::path png = prefs / file;
  GameRun r = RunWith(prefs, {"--scene", "Level0", "--frames", "30", "--size", "640x360", "--screenshot", png.string()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return Load(png);
}

TEST(SettingsRun, ConsoleLinesTypedFromAnInputScriptAreAnsweredInTheLog) {
  const fs::path prefs = FreshPrefs("console");
  GameRun r = RunWith(prefs, {"--scene", "Level0", "--frames", "80", "--input", Script("console_lines.txt"), "--print",
                          "Level Flow/Canvas/Console/Field/Log", "--print", "Level Flow/Canvas/Console/Field"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const nlohmann::json* log = Printed(r, "Level Flow/Canvas/Console/Field/Log");
  ASSERT_TRUE(log && log->contains("text")) << r.out;
  EXPECT_EQ(log->value("text", ""), "fov 95.7\nFOV set to 95\n"
                                    "sens 2.5\nSensitivity set to 2.5\n"
                                    "Fps 1\n"
                                    "help\n"
                                    "fov abc\nCommand not found\n"
                                    " fps 1\nCommand not found\n"
                                    "speed 1\nSpeedometer set to True\n"
                                    "help 0\n" +
                                        game::Debug1::HelpText());
  const nlohmann::json* field = Printed(r, "Level Flow/Canvas/Console/Field");
  ASSERT_TRUE(field);
  EXPECT_FALSE(field->value("active", true)) << "Tab closed the console";
  const game::PlayerSave saved = StoredSave(prefs);
  EXPECT_EQ(saved.fov, 95.0f);
  EXPECT_EQ(saved.sensitivity, 2.5f);
}

// Bytes that are not UTF-8 typed into the console reach the report as U+FFFD, never an abort.
TEST(SettingsRun, TextThatIsNotUtf8IsReportedWithReplacementCharacters) {
  const fs::path prefs = FreshPrefs("bytes");
  const fs::path script = prefs / "bytes.txt";
  {
    fs::create_directories(prefs);
    std::ofstream out(script, std::ios::binary);
    out << "0.20 key Tab down\n0.22 key Tab up\n0.30 text \"a\xff\xfe" "b\xc3\"\n0.32 key Return down\n0.34 key Return up\n";
  }
  GameRun r = RunWith(prefs, {"--scene", "Level0", "--frames", "40", "--input", script.string(), "--print",
                              "Level Flow/Canvas/Console/Field/Log"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const nlohmann::json* log = Printed(r, "Level Flow/Canvas/Console/Field/Log");
  ASSERT_TRUE(log && log->contains("text")) << r.out;
  EXPECT_EQ(log->value("text", "").substr(0, 12), "a\uFFFD\uFFFDb\uFFFD\n") << r.out;
}

// Changed on the settings screen with the keys; the next start of the program shows and uses them.
TEST(SettingsRun, SettingsChangedOnTheScreenSurviveARestartAndTheNewFieldOfViewShows) {
  const fs::path prefs = FreshPrefs("screen");
  GameRun first = RunWith(prefs, {"--scene", "Menu", "--frames", "130", "--input", Script("settings_fov_100.txt")});
  ASSERT_EQ(first.exitCode, 0) << first.out;
  game::PlayerSave saved = StoredSave(prefs);
  EXPECT_EQ(saved.fov, 100.0f);
  EXPECT_FALSE(saved.cameraShake);

  // Started again: the screen shows the stored values (the same keys open it; the run stops
  // before the slider is touched).
  GameRun second = RunWith(prefs, {"--scene", "Menu", "--frames", "50", "--input", Script("settings_fov_100.txt"),
                               "--print", "Canvas/Settings Screen/Game/Field of View/Value", "--print",
                               "Canvas/Settings Screen/Game/Camera Shake/Toggle/On"});
  ASSERT_EQ(second.exitCode, 0) << second.out;
  const nlohmann::json* fov = Printed(second, "Canvas/Settings Screen/Game/Field of View/Value");
  ASSERT_TRUE(fov) << second.out;
  EXPECT_EQ(fov->value("text", ""), "100");

  // And a level started then is drawn with it: the same picture as a store that says 100 from the
  // start, and another one than the default 80, with the level's ramps smaller in a wider view.
  const Image restarted = Screenshot(prefs, "restarted.png");
  game::PlayerSave wide;
  wide.fov = 100.0f;
  wide.cameraShake = false;
  const Image direct = Screenshot(PrefsWith("fov100", wide), "direct.png");
  const Image standard = Screenshot(FreshPrefs("fov80"), "standard.png");
  EXPECT_LT(restarted.DiffFrom(direct), 0.5);
  EXPECT_GT(restarted.DiffFrom(standard), 4.0) << "the field of view changes the picture";
  EXPECT_LT(restarted.Orange(), standard.Orange() * 0.85) << "things look smaller in the wider view";
}

TEST(SettingsRun, TheGraphicsSwitchShowsInThePicture) {
  game::PlayerSave low;
  low.graphics = false;
  const Image lowShot = Screenshot(PrefsWith("low", low), "low.png");
  const Image highShot = Screenshot(FreshPrefs("high"), "high.png");
  const Image highAgain = Screenshot(FreshPrefs("high2"), "high2.png");
  EXPECT_LT(highShot.DiffFrom(highAgain), 0.5) << "the same settings draw the same picture";
  EXPECT_GT(lowShot.DiffFrom(highShot), 2.0) << "no shadows, ambient occlusion or bloom on low";
}

}  // namespace
