#pragma once
// A copy of the project's data folder of the test's own, with level data files added
// (levels/LevelN.json), in use until the engine is reset.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/application.h"
#include "platform/data/assets.h"
#include "support/engine_fixture.h"

namespace game::testing {

inline std::string UseDataWithLevels(const std::map<std::string, std::string>& levelFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(sbtest::FreshPrefsFolder()) / "data";
  fs::copy(SB_DATA_DIR, dir, fs::copy_options::recursive);
  fs::remove_all(dir / "levels");  // only the files the test names: none of the shipped levels'
  fs::create_directories(dir / "levels");
  for (const auto& [name, text] : levelFiles) std::ofstream(dir / "levels" / name) << text;
  engine::Application::SetDataPath(dir.string());
  engine::Assets::ClearCaches();
  return dir.string();
}

}  // namespace game::testing
