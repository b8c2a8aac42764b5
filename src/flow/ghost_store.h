#pragma once
// Where the ghosts are kept: one file per level, ghosts/<level>.ghost in the stored-preferences
// folder (IndexedDB in the browser), replaced atomically.
#include <string>

#include "flow/ghost_file.h"

namespace game {

struct GhostStore {
  // "ghosts/Level3.ghost". Characters outside letters, digits, '-' and '_' become '_'.
  static std::string FileName(const std::string& level);
  enum class Result { Loaded, Missing, Ignored };
  // Reads the level's ghost. Ignored (with `why`) when the file is there but cannot be used:
  // damaged, truncated, another kind of file, another version, or the ghost of another level.
  static Result Load(const std::string& level, GhostRecording& out, std::string& why);
  // Writes the recording as its level's ghost; false with `error` when the file cannot be written.
  static bool Save(const GhostRecording& recording, std::string& error);
};

}  // namespace game
