// The English table covers every text the game puts on screen: each Text, placeholder, message
// phrase and touch-button label in the shipped scenes, templates and input map has an entry, as do
// the texts the code writes itself and the levels' names and descriptions, so a text added without
// its translation fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "flow/control_binding.h"
#include "flow/debug1.h"
#include "flow/game_state.h"
#include "flow/level_info.h"
#include "flow/medals.h"
#include "flow/timer.h"
#include "platform/render/render_scale.h"
#include "weapons/double_jump.h"
#include "weapons/gun_pickup.h"
#include "weapons/rewind_pickup.h"
#include "weapons/sword_powerup.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Read(const fs::path& p) {
  std::ifstream f(p);
  return json::parse(f);
}

// Texts of widgets and messages anywhere in a scene or template: a Text's "text" (also in
// overrides), an InputField's "placeholder", a SubText's "texts".
void Collect(const json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    const std::string type = j.value("type", "");
    if (type == "Text" && j.contains("text") && j["text"].is_string()) out.insert(j["text"]);
    if (type == "InputField" && j.contains("placeholder")) out.insert(j["placeholder"].get<std::string>());
    if (type == "SubText" && j.contains("texts"))
      for (const auto& t : j["texts"]) out.insert(t.get<std::string>());
    if (j.contains("Text") && j["Text"].is_object() && j["Text"].contains("text")) out.insert(j["Text"]["text"]);
    for (const auto& [k, v] : j.items()) Collect(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) Collect(v, out);
  }
}

TEST(Language, TheEnglishTableHasEveryOnScreenText) {
  const fs::path data = SB_DATA_DIR;
  const json table = Read(data / "lang/english.json");
  ASSERT_TRUE(table["texts"].is_object());
  std::set<std::string> texts;
  for (const char* dir : {"scenes", "templates"})
    for (const auto& e : fs::directory_iterator(data / dir))
      if (e.path().extension() == ".json") Collect(Read(e.path()), texts);
  // Held in a local: a range over a part of a temporary would outlive the temporary.
  const json input = Read(data / "input.json");
  for (const auto& b : input["touch"]["buttons"]) texts.insert(b["label"].get<std::string>());
  // What the code writes.
  texts.insert(Timer::GetFormattedTime(0.0f));
  for (const char* t : {"Press a key...", "Press a button...", "none", "Command not found"}) texts.insert(t);
  for (const char* power : {DoubleJump::kMessage, RewindPickup::kMessage, SwordPowerup::kMessage, GunPickup::kMessage})
    texts.insert(power);
  texts.insert(ControlBinding::KeyName("Mouse Left"));
  texts.insert(ControlBinding::PadName("dpup"));
  for (const auto& l : GameState::Languages()) texts.insert(GameState::LanguageName(l));
  for (auto m : {engine::RenderScaleMode::Auto60, engine::RenderScaleMode::Auto30, engine::RenderScaleMode::Full})
    texts.insert(engine::RenderScale::Label(m));
  const std::string help = Debug1::HelpText();
  for (size_t a = 0, b; (b = help.find('\n', a)) != std::string::npos; a = b + 1) texts.insert(help.substr(a, b - a));
  for (Medal m : {Medal::kBronze, Medal::kSilver, Medal::kGold}) texts.insert(MedalText(m));
  for (const char* t : {"NEW BEST", "LOCKED"}) texts.insert(t);
  // Each level's default name, and the names and descriptions of the levels' own data.
  const json scenes = Read(data / "scenes.json");
  for (size_t i = 1; i < scenes["scenes"].size(); ++i) {
    texts.insert(LevelInfo::DefaultName(static_cast<int>(i) - 1));
    const fs::path own = data / "levels" / (scenes["scenes"][i].get<std::string>() + ".json");
    if (!fs::exists(own)) continue;
    const json level = Read(own);
    for (const char* member : {"name", "description"})
      if (level.contains(member)) texts.insert(level[member].get<std::string>());
  }
  texts.erase("");
  texts.erase("00:00:000");
  ASSERT_GT(texts.size(), 40u) << "the scan found the game's texts";
  for (const std::string& t : texts) EXPECT_TRUE(table["texts"].contains(t)) << "no English for \"" << t << "\"";
  // The game's texts that are not English read in English.
  for (const std::string& own : {Timer::GetFormattedTime(0.0f), std::string(DoubleJump::kMessage), std::string(RewindPickup::kMessage),
                                std::string(SwordPowerup::kMessage), std::string(GunPickup::kMessage)})
    EXPECT_NE(table["texts"].value(own, own), own) << own;
}

}  // namespace
}  // namespace game::testing
