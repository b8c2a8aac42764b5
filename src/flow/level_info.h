#pragma once
// A level's identity, from its own data file levels/<scene>.json (Level0 -> levels/Level0.json):
//   {"name": "First Steps", "description": "Run, then crouch to slide under the low gates",
//    "par": {"gold": 11.5, "silver": 14.0, "bronze": 18.0}}
// Every member is optional. A missing file gives an empty record without a word; a file that
// cannot be read, or holds a member of the wrong kind, gives one log line naming the file and the
// member and is then ignored as a whole (an empty record).
#include <string>

namespace game {

struct ParTimes {
  float gold = 0.0f, silver = 0.0f, bronze = 0.0f;  // seconds, gold <= silver <= bronze
};

struct LevelInfo {
  std::string name;         // the game's own text; shown through the language table
  std::string description;  // one line
  bool hasPar = false;
  ParTimes par;

  // The record of level `level` (build index level + 1), read once per data folder and kept.
  static const LevelInfo& Of(int level);
  // Reads one file. False with `error` (naming the file and member) when it is unreadable or
  // malformed; a missing file is true with an empty record.
  static bool Read(const std::string& dataPath, LevelInfo& out, std::string& error);
  // The data path of level `level`'s file, from the scene list ("" outside it).
  static std::string PathOf(int level);
  // What the level list shows without a name: "Level 3".
  static std::string DefaultName(int level);
  // The name, or the default one.
  std::string NameOr(int level) const { return name.empty() ? DefaultName(level) : name; }
};

}  // namespace game
