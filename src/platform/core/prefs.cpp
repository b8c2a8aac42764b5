#include "platform/core/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/float_text.h"
#include "platform/core/log.h"
#include "platform/core/storage_sync.h"
#include "platform/core/stored_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Store {
  std::string folder;  // empty until set or first used
  bool loaded = false;
  bool dirty = false;
  // Set when a file we could not read or move aside is in the way: never overwrite it.
  bool writeBlocked = false;
  bool lastWriteFailed = false;
  std::map<std::string, std::string> values;
};

Store& S() {
  static Store store;
  return store;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

const std::string& ResolvedFolder() {
  Store& s = S();
  if (s.folder.empty()) s.folder = Prefs::DefaultFolder();
  return s.folder;
}

void EnsureLoaded() {
  if (!S().loaded) Prefs::Load();
}

void Touch() {
  EnsureLoaded();
  S().dirty = true;
}

// Moves a damaged file aside under a name that is not taken yet.
bool MoveAside(const fs::path& file) {
  std::string base = file.string() + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    Log::Error("Prefs: " + file.string() + " is damaged and could not be moved aside (" + ec.message() +
               "); it is left untouched and preferences will not be saved this run");
    return false;
  }
  Log::Warning("Prefs: " + file.string() + " was damaged; kept as " + target + ", starting fresh preferences");
  SyncStoredFiles();
  return true;
}

// The stored form: one JSON object whose values are all strings. A value of another type (a
// hand edit) drops that key alone, with a line; the rest of the store is kept.
bool ParseStore(const std::string& text, std::map<std::string, std::string>& out) {
  out.clear();
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return false;
  for (auto& [key, value] : doc.items()) {
    if (value.is_string())
      out[key] = value.get<std::string>();
    else
      Log::Warning("Prefs: the stored value of \"" + key.substr(0, 64) + "\" is not a text; it is dropped");
  }
  return true;
}

// A write killed between creating its temporary file and renaming it leaves the temporary behind;
// the real file is then still the last complete one. Only a file or a link of that name goes.
void RemoveStaleTemporary(const fs::path& file) {
  fs::path tmp = file;
  tmp += ".tmp";
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(tmp, ec);
  if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return;
  if (fs::remove(tmp, ec))
    Log::Info("Prefs: removed " + tmp.string() + ", left by a write that did not finish");
  else if (ec)
    Log::Warning("Prefs: cannot remove " + tmp.string() + ": " + ec.message());
}

}  // namespace

void Prefs::SetFolder(const std::string& dir) {
  Store& s = S();
  if (s.loaded && s.dirty) Flush();
  s.folder = dir;
  s.loaded = false;
  s.dirty = false;
  s.writeBlocked = false;
  s.lastWriteFailed = false;
  s.values.clear();
}

std::string Prefs::DefaultFolder() {
#ifdef __EMSCRIPTEN__
  return kWebStorageFolder;  // mounted from IndexedDB by the page
#endif
  std::string own = Env("SWIFTBLADE_PREFS_DIR");
  if (!own.empty()) return own;
  // Relative XDG paths are invalid and ignored, as the XDG base directory rules say.
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return (fs::path(xdg) / "swiftblade").string();
  std::string home = Env("HOME");
  if (!home.empty()) return (fs::path(home) / ".local" / "share" / "swiftblade").string();
  return "swiftblade-prefs";
}

std::string Prefs::Folder() { return ResolvedFolder(); }

std::string Prefs::FilePath() { return (fs::path(ResolvedFolder()) / "prefs.json").string(); }

void Prefs::Load() {
  Store& s = S();
  s.values.clear();
  s.loaded = true;
  s.dirty = false;
  s.writeBlocked = false;
  fs::path path = FilePath();
  RemoveStaleTemporary(path);

  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (ec) {
      Log::Error("Prefs: cannot check " + path.string() + ": " + ec.message() + "; preferences will not be saved this run");
      s.writeBlocked = true;
    }
    return;
  }
  // A pipe, a device or a folder in the store's place is never opened for a blocking read nor
  // written over: the run starts with a fresh store in memory.
  std::string text;
  const FileRead read = ReadRegularFile(path.string(), text);
  if (read != FileRead::Ok) {
    if (read == FileRead::NotRegular)
      Log::Error("Prefs: " + path.string() + " is not a regular file; starting with fresh preferences, which will not be saved this run");
    else
      Log::Error("Prefs: cannot read " + path.string() + "; preferences will not be saved this run");
    s.writeBlocked = true;
    return;
  }

  if (!ParseStore(text, s.values)) {
    s.values.clear();
    if (!MoveAside(path)) s.writeBlocked = true;
  }
}

bool Prefs::LoadFromText(const std::string& text) {
  Store& s = S();
  s.loaded = true;
  s.dirty = false;
  if (ParseStore(text, s.values)) return true;
  s.values.clear();
  return false;
}

bool Prefs::HasKey(const std::string& key) {
  EnsureLoaded();
  return S().values.count(key) != 0;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  EnsureLoaded();
  auto it = S().values.find(key);
  return it == S().values.end() ? def : it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Touch();
  S().values[key] = value;
}

int Prefs::GetInt(const std::string& key, int def) {
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  const std::string& text = it->second;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (ec == std::errc() && end == text.data() + text.size()) ? value : def;
}

void Prefs::SetInt(const std::string& key, int value) { SetString(key, std::to_string(value)); }

float Prefs::GetFloat(const std::string& key, float def) {
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  const std::string& text = it->second;
  float value = 0.0f;
  return ParseFloat(text, value) ? value : def;
}

void Prefs::SetFloat(const std::string& key, float value) { SetString(key, FormatFloat(value)); }

void Prefs::DeleteKey(const std::string& key) {
  Touch();
  S().values.erase(key);
}

void Prefs::DeleteAll() {
  Touch();
  S().values.clear();
}

void Prefs::Save() { Touch(); }

bool Prefs::IsDirty() { return S().dirty; }

void Prefs::Flush() {
  Store& s = S();
  if (!s.loaded || !s.dirty || s.writeBlocked) return;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : s.values) doc[key] = value;
  // Text that is not UTF-8 cannot go into JSON; such bytes are written as U+FFFD.
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  if (WriteFileAtomically(FilePath(), text, error)) {
    s.dirty = false;
    s.lastWriteFailed = false;
    SyncStoredFiles();
    return;
  }
  // Stay dirty so the next frame retries; report once per failure streak.
  if (!s.lastWriteFailed) Log::Error("Prefs: " + error);
  s.lastWriteFailed = true;
}

}  // namespace engine
