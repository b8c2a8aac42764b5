/*
 * Holds the live record and moves it between memory and the stored preferences. Awake loads it,
 * and Load leaves a usable state whichever way it goes: the parsed record or a fresh one.
 */
#include "flow/save_manager.h"

#include <ctime>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/data/registry.h"

namespace game {

void SaveManager::Awake() {
  Instance = this;
  Load();
}

void SaveManager::Load() {
  if (!engine::Prefs::HasKey(kKey)) {
    NewSave();
    return;
  }
  const std::string text = engine::Prefs::GetString(kKey);
  std::string error;
  PlayerSave read;
  if (Deserialize(text, read, error)) {
    state = std::move(read);
    return;
  }
  // Never drop what the player had: the unreadable text stays in the store under its own key.
  const std::string base = std::string(kKey) + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = base;
  // A second failure in the same second would get the same key, so the suffixes -2, -3 and on are
  // tried until one is free.
  for (int n = 2; engine::Prefs::HasKey(aside); ++n) aside = base + "-" + std::to_string(n);
  engine::Prefs::SetString(aside, text);
  engine::Log::Warning("The save record could not be read (" + error + "); kept as \"" + aside +
                       "\", starting a new one");
  // Must follow the copy above, since NewSave overwrites the text under kKey.
  NewSave();
}

void SaveManager::Save() { engine::Prefs::SetString(kKey, Serialize(state)); }

void SaveManager::NewSave() {
  state = PlayerSave();
  Save();
  engine::Log::Info("Creating new save file");
}

SB_REGISTER_COMPONENT(SaveManager, engine::Component) {
  SB_METHOD(Load);
  SB_METHOD(Save);
  SB_METHOD(NewSave);
}

}  // namespace game
