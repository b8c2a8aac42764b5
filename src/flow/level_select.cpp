/*
 * Links level numbers to the saved times and to the scene list. A text's position in the list is
 * its level number in the record, so the order of the texts matters.
 */
#include "flow/level_select.h"

#include "flow/player_save.h"
#include "flow/save_manager.h"
#include "flow/timer.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

void LevelSelect::OnEnable() {
  const SaveManager* saves = SaveManager::Instance.get();
  // Stands in when there is no save manager, so the texts show a new record's times.
  const PlayerSave fresh;
  const PlayerSave& state = saves ? saves->state : fresh;
  for (size_t i = 0; i < times.size(); ++i)
    if (engine::Text* t = times[i].get()) t->SetText(Timer::GetFormattedTime(state.TimeOf(static_cast<int>(i))));
}

void LevelSelect::LoadLevel(int i) {
  // Level 0 is build index 1; GameManager subtracts the same 1 when it sets the level number.
  const int index = i + 1;
  if (engine::SceneManager::GetSceneNameByBuildIndex(index).empty()) {
    engine::Log::Warning("LevelSelect: no level " + std::to_string(i) + " in the scene list");
    return;
  }
  engine::SceneManager::LoadScene(index);
}

SB_REGISTER_COMPONENT(LevelSelect, engine::Component) {
  SB_FIELD(times);
  SB_METHOD(LoadLevel);
}

}  // namespace game
