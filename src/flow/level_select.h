#pragma once
// The menu's level list: one row per level of the scene list, made from a row template when the
// menu loads (its name and one-line description from the level's data, its best time and best
// medal), laid out for the screen's shape each frame (one column on a portrait screen, two where it
// is wide) in pages of as many rows as fit, with buttons to turn the page. Levels unlock in order:
// the first is always open, each further one once the one before it has been finished, and all of
// them with the "unlock all" setting. LoadLevel(i) starts level i when it is open.
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Button;
class Template;
class Text;
}  // namespace engine

namespace game {

struct PlayerSave;

class LevelSelect : public engine::Component {
 public:
  // The preferences key of the "unlock all levels" setting ("1" on, "0" or missing off).
  static constexpr const char* kUnlockAllKey = "unlockAll";

  // Level data
  std::shared_ptr<engine::Template> row;  // one row: a Button with "Name", "Description", "Time", "Medal"
  engine::Ref<engine::GameObject> sfx;    // the click sounds (a SoundSet on that object)
  engine::Ref<engine::Button> previous, next;  // turn the page
  engine::Ref<engine::Text> pageText;          // "1 / 3"

  // The rows' time texts, one per level in level order (made with the rows).
  std::vector<engine::Ref<engine::Text>> times;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Loads the scene at build index i + 1 (level i) when the level is open.
  void LoadLevel(int i);
  // The next or previous page, round from the last to the first and back.
  void NextPage();
  void PreviousPage();
  void ShowPage(int page);
  // Fills every row from the save record, the bests and the level data.
  void Refresh();
  // Places the rows of the current page for the screen's shape.
  void Layout();

  int page() const { return page_; }
  int pages() const;
  int rowsPerPage() const { return perPage_; }
  // The page that shows level i.
  int PageOf(int level) const { return perPage_ > 0 ? level / perPage_ : 0; }
  engine::GameObject* Row(int level) const;
  int levels() const { return static_cast<int>(rows_.size()); }

  static bool UnlockAll();
  static void SetUnlockAll(bool on);
  // Level `level` is open: the first always, any other once the one before it was finished
  // (a best time or a time in the save record), one finished before stays open, and all are
  // open with the setting.
  static bool Unlocked(int level, const PlayerSave& save);

 private:
  std::vector<engine::Ref<engine::GameObject>> rows_;
  std::vector<std::pair<engine::Ref<engine::Text>, float>> fontSizes_;  // the rows' texts at their data size
  int page_ = 0;
  int perPage_ = 1;
};

}  // namespace game
