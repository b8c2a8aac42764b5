#pragma once
// Keeps the live save record: reads it from the stored preferences (key "save") when created
// and writes the whole record on every Save. Lives on the long-lived services object.
#include <string>

#include "flow/player_save.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class SaveManager : public engine::Component {
 public:
  static inline engine::Ref<SaveManager> Instance;
  static constexpr const char* kKey = "save";

  // The live record; whoever changes it calls Save.
  PlayerSave state;

  void Awake() override;

  // The record stored under "save", or a new one when there is none. A stored text that cannot
  // be read is kept under another key ("save.unreadable-<unix time>") with a log line, and a new
  // record is started in its place.
  void Load();
  // Stores the text of `state` under "save" (the store writes its file at the end of the frame).
  void Save();
  // A record with the defaults, stored at once; logs "Creating new save file".
  void NewSave();

  static std::string Serialize(const PlayerSave& value) { return value.Serialize(); }
  static bool Deserialize(const std::string& text, PlayerSave& value, std::string& error) {
    return PlayerSave::Deserialize(text, value, error);
  }
};

}  // namespace game
