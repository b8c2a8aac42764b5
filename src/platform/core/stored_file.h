#pragma once
// Files the game keeps between runs beside the stored preferences (in Prefs::Folder(), which the
// browser build keeps in IndexedDB): whole files read at once and replaced atomically, like the
// preferences file itself. Names are relative to the folder ("ghosts/Level3.ghost").
#include <cstddef>
#include <limits>
#include <string>

namespace engine {

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads a whole file at `path`, opened without waiting (a pipe or a device in its place cannot
// hang the game) and read only when it is a regular file of at most `maxBytes`.
FileRead ReadRegularFile(const std::string& path, std::string& bytes,
                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Writes `bytes` to `path`: a temporary file beside it, flushed and synced, renamed over the old
// one, then the folder synced; the folders on the way are created. False with `error` when any
// step fails (the old file is then untouched and the temporary removed).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

struct StoredFile {
  // <Prefs::Folder()>/<name>.
  static std::string Path(const std::string& name);
  // The whole file; false when it does not exist, cannot be read or is no regular file.
  static bool Read(const std::string& name, std::string& bytes);
  // Replaces the file atomically and hands the change to the browser's storage (SyncStoredFiles).
  static bool Write(const std::string& name, const std::string& bytes, std::string& error);
  static bool Exists(const std::string& name);
};

}  // namespace engine
