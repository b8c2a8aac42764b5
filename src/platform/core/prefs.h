#pragma once
// Stored preferences: a string key-value store kept in memory and written as
// one JSON object of strings to <folder>/prefs.json. Changes are coalesced:
// the engine calls Flush() at the end of every frame and at quit, and a write
// replaces the file atomically (temporary file, fsync, rename).
#include <string>

namespace engine {

class Prefs {
 public:
  // Switches to another folder (tests, --prefs DIR). Pending changes are first
  // written to the old folder; the new one is read on the next access.
  static void SetFolder(const std::string& dir);
  // $SWIFTBLADE_PREFS_DIR, else $XDG_DATA_HOME/swiftblade, else $HOME/.local/share/swiftblade.
  static std::string DefaultFolder();
  static std::string Folder();    // the folder in use
  static std::string FilePath();  // <folder>/prefs.json

  // Reads the file now, replacing what is in memory. A missing file is an empty
  // store; a damaged one is moved aside to prefs.json.damaged-<unix time>.
  // A temporary file left by a write that was cut short (prefs.json.tmp) is removed first; the
  // real file is never touched by that.
  static void Load();
  // Replaces what is in memory with the store held in `text` (the file's contents), as Load does
  // but without a file; false, leaving the store empty, when the text is not a valid store.
  static bool LoadFromText(const std::string& text);

  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetString(const std::string& key, const std::string& value);
  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float def = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  static void Save();   // asks for a write at the next Flush
  static void Flush();  // writes now if anything changed
  static bool IsDirty();
};

}  // namespace engine
