// Every level's identity file (data/levels/LevelN.json, read by the level list and the win
// screen) belongs to a shipped level and keeps to its limits: a name of at most 18 characters, a
// one-line description of at most 60, and par times in seconds with gold < silver < bronze.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

nlohmann::json Read(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, false);
}

// Characters, not bytes: the game's texts are UTF-8.
size_t Characters(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST(CampaignIdentity, EveryLevelFileNamesAShippedLevelWithinTheLimits) {
  const fs::path data = SB_DATA_DIR;
  const nlohmann::json scenes = Read(data / "scenes.json")["scenes"];
  int files = 0;
  for (const auto& e : fs::directory_iterator(data / "levels")) {
    const std::string scene = e.path().stem().string();
    SCOPED_TRACE(scene);
    ++files;
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << "not in scenes.json";
    const nlohmann::json j = Read(e.path());
    ASSERT_TRUE(j.is_object()) << "malformed JSON";
    ASSERT_TRUE(j.contains("name") && j["name"].is_string());
    ASSERT_TRUE(j.contains("description") && j["description"].is_string());
    const std::string name = j["name"], description = j["description"];
    EXPECT_GE(Characters(name), 1u);
    EXPECT_LE(Characters(name), 18u) << name;
    EXPECT_LE(Characters(description), 60u) << description;
    EXPECT_EQ(description.find('\n'), std::string::npos);
    ASSERT_TRUE(j.contains("par") && j["par"].is_object());
    const double gold = j["par"].value("gold", 0.0), silver = j["par"].value("silver", 0.0),
                 bronze = j["par"].value("bronze", 0.0);
    EXPECT_GT(gold, 0.0);
    EXPECT_LT(gold, silver);
    EXPECT_LT(silver, bronze);
  }
  EXPECT_GE(files, 4) << "the first four levels at least";
}

}  // namespace
