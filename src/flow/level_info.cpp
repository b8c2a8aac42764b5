/*
 * Turns a level number into its display record. The number becomes a scene name, the name a JSON
 * path, and the file is checked member by member before any of it is handed out. Of is the cached
 * way in: it keeps each result in a map, failures and missing files included, so a bad file is
 * logged once and not on each call. Read works without the cache and reports through its error
 * string, which Of turns into the log line.
 */
#include "flow/level_info.h"

#include <cmath>
#include <map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/assets.h"
#include "platform/data/data_file.h"

namespace game {

namespace {

std::map<int, LevelInfo>& Cache() {
  static std::map<int, LevelInfo> cache;
  // The static initialiser runs on the first call only, so the clear hook is registered once
  // however often the cache is used.
  static const bool registered = [] {
    engine::Assets::OnClear([] { cache.clear(); });
    return true;
  }();
  (void)registered;
  return cache;
}

}  // namespace

std::string LevelInfo::PathOf(int level) {
  // Build index 0 is not a level, so level 0 is index 1.
  const std::string scene = engine::SceneManager::GetSceneNameByBuildIndex(level + 1);
  return scene.empty() ? std::string() : "levels/" + scene + ".json";
}

std::string LevelInfo::DefaultName(int level) { return "Level " + std::to_string(level); }

bool LevelInfo::Read(const std::string& dataPath, LevelInfo& out, std::string& error) {
  // Reset first and filled only at the end from a local record, so a failed read never leaves half
  // a file's values in `out`.
  out = LevelInfo();
  engine::DataFile file;
  switch (file.Read(dataPath, error)) {
    case engine::DataFile::Status::kMissing: return true;
    case engine::DataFile::Status::kUnreadable: return false;
    case engine::DataFile::Status::kRead: break;
  }
  LevelInfo info;
  // An unknown name fails the whole file, so a misspelt member such as "pars" is reported instead
  // of silently dropped.
  for (const std::string& m : file.Members("")) {
    if (m != "name" && m != "description" && m != "par") {
      error = dataPath + ": " + m + ": not a member of a level's data (name, description, par)";
      return false;
    }
  }
  if (file.Has("name") && !file.GetString("name", info.name, error)) return false;
  if (file.Has("description") && !file.GetString("description", info.description, error)) return false;
  if (info.description.find('\n') != std::string::npos) {
    error = dataPath + ": description: one line only";
    return false;
  }
  if (file.Has("par")) {
    if (!file.IsObject("par")) {
      error = dataPath + ": par: expected an object with gold, silver and bronze";
      return false;
    }
    float* slots[] = {&info.par.gold, &info.par.silver, &info.par.bronze};
    const char* names[] = {"gold", "silver", "bronze"};
    for (int i = 0; i < 3; ++i) {
      const std::string member = std::string("par.") + names[i];
      double v = 0.0;
      if (!file.Has(member)) {
        error = dataPath + ": " + member + ": missing";
        return false;
      }
      if (!file.GetNumber(member, v, error)) return false;
      // Written as !(v > 0.0) so that a NaN, which fails every comparison, is refused too.
      if (!(v > 0.0) || v > 1e6) {
        error = dataPath + ": " + member + ": expected seconds above 0 (and below a million)";
        return false;
      }
      *slots[i] = static_cast<float>(v);
    }
    for (const std::string& m : file.Members("par"))
      if (m != "gold" && m != "silver" && m != "bronze") {
        error = dataPath + ": par." + m + ": not a par time (gold, silver, bronze)";
        return false;
      }
    // Equal times pass; MedalFor tests gold first and relies on this order.
    if (!(info.par.gold <= info.par.silver && info.par.silver <= info.par.bronze)) {
      error = dataPath + ": par: expected gold <= silver <= bronze";
      return false;
    }
    info.hasPar = true;
  }
  out = std::move(info);
  return true;
}

// Map entries do not move when others are added, so the returned reference holds while further
// levels are read. It ends when the assets are cleared, so fetch it again instead of storing it.
const LevelInfo& LevelInfo::Of(int level) {
  auto& cache = Cache();
  if (auto it = cache.find(level); it != cache.end()) return it->second;
  LevelInfo info;
  const std::string path = PathOf(level);
  std::string error;
  if (!path.empty() && !Read(path, info, error)) {
    engine::Log::Error(error + " (the level's name and par times are not shown)");
    info = LevelInfo();
  }
  return cache.emplace(level, std::move(info)).first->second;
}

}  // namespace game
