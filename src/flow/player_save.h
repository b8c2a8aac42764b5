#pragma once
// Everything the game remembers between runs: the player's settings and the time of every level.
// Stored as XML text under the key "save" of the stored preferences (SaveManager); the text's
// form is described in docs/save-and-splitter.md.
#include <string>
#include <vector>

namespace game {

struct PlayerSave {
  static constexpr int kLevelSlots = 100;

  // Members in the order they are stored.
  // index = level number (build index - 1); seconds of the level's latest finish; 0 = never finished.
  std::vector<float> times = std::vector<float>(kLevelSlots, 0.0f);
  bool cameraShake = true;
  bool motionBlur = true;
  bool slowmo = true;
  bool graphics = true;
  bool muted = false;
  float sensitivity = 1.0f;
  float fov = 80.0f;
  float volume = 0.5f;
  float music = 0.2f;

  // The stored time of level `level`; 0 for a level outside the array (never finished).
  float TimeOf(int level) const;
  // Stores a level's time, growing the array when a shorter one was read back. False (nothing
  // stored) for a negative level number.
  bool SetTime(int level, float seconds);

  std::string Serialize() const;
  // Reads a stored text. A missing member keeps the default of a new record, elements of other
  // names are ignored, and `times` gets as many entries as it holds `float` elements. False with
  // `error` when the text is not such a record (not XML, another root, a value that is no
  // float or bool); `out` is then untouched.
  static bool Deserialize(const std::string& text, PlayerSave& out, std::string& error);
};

}  // namespace game
