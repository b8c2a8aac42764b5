/*
 * Ties a level name to one file and moves recordings between it and the codec in ghost_file.
 */
#include "flow/ghost_store.h"

#include "platform/core/stored_file.h"

namespace game {

// Other characters become underscores, separators and dots included: "Level 3/b" gives
// "ghosts/Level_3_b.ghost".
std::string GhostStore::FileName(const std::string& level) {
  std::string name = level.empty() ? std::string("_") : level;
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return "ghosts/" + name + ".ghost";
}

// Sets why only for Ignored; unless the result is Loaded, out is left empty.
GhostStore::Result GhostStore::Load(const std::string& level, GhostRecording& out, std::string& why) {
  out = GhostRecording{};
  std::string bytes;
  if (!engine::StoredFile::Read(FileName(level), bytes)) return Result::Missing;
  GhostRecording read;
  if (!DecodeGhost(bytes, read, why)) return Result::Ignored;
  // Different names can share a file, as "A b" and "A_b" do, so the name stored inside decides.
  if (read.level != level) {
    why = "the ghost of \"" + read.level + "\"";
    return Result::Ignored;
  }
  out = std::move(read);
  return Result::Loaded;
}

bool GhostStore::Save(const GhostRecording& recording, std::string& error) {
  return engine::StoredFile::Write(FileName(recording.level), EncodeGhost(recording), error);
}

}  // namespace game
