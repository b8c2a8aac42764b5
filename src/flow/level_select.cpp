/*
 * Builds and runs the menu's list of levels. Awake clones one row per level and records each
 * text's original size; OnEnable then fills the rows through Refresh and places them through
 * Layout. Update repeats only Layout, so a changed screen is followed by itself, while new times
 * or unlocks show after another Refresh. Layout decides how many rows make a page, and the paging
 * methods depend on that number. Both Refresh and LoadLevel ask Unlocked, so what a row shows and
 * what may be started follow one rule.
 */
#include "flow/level_select.h"

#include <algorithm>
#include <cmath>

#include "flow/level_info.h"
#include "flow/medals.h"
#include "flow/personal_bests.h"
#include "flow/player_save.h"
#include "flow/save_manager.h"
#include "flow/sound_set.h"
#include "flow/timer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {

constexpr float kThumbPixels = 44.0f;  // the smallest comfortable touch target
constexpr float kSingleColumnTextScale = 1.2f;
constexpr float kRowHeight = 124.0f, kGap = 12.0f, kColumnGap = 40.0f, kPageButtonWidth = 220.0f;

// Null when the row, the child or its text component is absent, so a template may leave out any of
// the named parts.
engine::Text* TextOf(engine::GameObject* row, const char* child) {
  engine::Transform* t = row ? row->transform()->Find(child) : nullptr;
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

// Without a save manager a default record stands in, so callers always get a valid reference.
const PlayerSave& SaveRecord() {
  static const PlayerSave fresh;
  const SaveManager* saves = SaveManager::Instance.get();
  return saves ? saves->state : fresh;
}

// Anchors and pivot all sit at zero, so x and y count from the parent's own origin corner and
// sizeDelta is the full size, not an addition to a stretched one.
void Place(engine::GameObject* go, float x, float y, float w, float h) {
  auto* rt = go ? go->GetComponent<engine::RectTransform>() : nullptr;
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->pivot = {0.0f, 0.0f};
  rt->anchoredPosition = {x, y};
  rt->sizeDelta = {w, h};
}

}  // namespace

bool LevelSelect::UnlockAll() { return engine::Prefs::GetString(kUnlockAllKey) == "1"; }

void LevelSelect::SetUnlockAll(bool on) { engine::Prefs::SetString(kUnlockAllKey, on ? "1" : "0"); }

bool LevelSelect::Unlocked(int level, const PlayerSave& save) {
  if (level <= 0 || UnlockAll()) return true;
  // A time in either store counts. Level 3 is open when level 2 or level 3 has a time above 0 in
  // the bests or in the save record.
  const auto finished = [&save](int l) { return PersonalBests::Of(l) > 0.0f || save.TimeOf(l) > 0.0f; };
  // A level already finished stays open (a save from before the order was kept).
  return finished(level - 1) || finished(level);
}

void LevelSelect::Awake() {
  // Build index 0 is not a level, hence the minus one; max keeps an empty scene list from giving
  // -1.
  const int count = std::max(0, engine::SceneManager::sceneCountInBuildSettings() - 1);
  times.clear();
  rows_.clear();
  fontSizes_.clear();
  if (!row) {
    engine::Log::Error("LevelSelect: no row template; the level list is empty");
    return;
  }
  for (int i = 0; i < count; ++i) {
    engine::GameObject* r = engine::Instantiate(row, transform());
    if (!r) continue;
    r->name = "Level " + std::to_string(i);
    rows_.push_back(r);
    times.push_back(TextOf(r, "Time"));
    // The sizes are taken before Layout first scales them. Layout multiplies these bases each
    // frame, so the scale never compounds.
    for (const char* part : {"Name", "Description", "Time", "Medal"})
      if (engine::Text* t = TextOf(r, part)) fontSizes_.emplace_back(t, t->fontSize);
    if (auto* b = r->GetComponent<engine::Button>()) {
      // The listener holds a Ref and checks it on each click, so it does not rely on the list
      // still existing.
      engine::Ref<LevelSelect> self = this;
      b->onClick.AddListener([self, i](const engine::MethodArg&) {
        if (LevelSelect* s = self.get()) {
          if (SoundSet* click = SoundSet::On(s->sfx.get())) click->Randomize();
          s->LoadLevel(i);
        }
      });
    }
  }
}

void LevelSelect::OnEnable() {
  Refresh();
  Layout();
}

void LevelSelect::Update() { Layout(); }

// Reads the stores afresh on each call but leaves positions and page alone. Locked rows are made
// non-interactable here, and Layout's navigation reads that flag, so run this before Layout when
// unlocks change.
void LevelSelect::Refresh() {
  const PlayerSave& state = SaveRecord();
  for (int i = 0; i < levels(); ++i) {
    engine::GameObject* r = rows_[static_cast<size_t>(i)].get();
    if (!r) continue;
    const LevelInfo& info = LevelInfo::Of(i);
    const bool open = Unlocked(i, state);
    if (auto* b = r->GetComponent<engine::Button>()) b->interactable = open;
    if (engine::Text* t = TextOf(r, "Name")) {
      t->SetText(info.NameOr(i));
      t->color.w = open ? 1.0f : 0.55f;
    }
    if (engine::Text* t = TextOf(r, "Description")) t->SetText(info.description);
    // The best time; a save from before the bests were kept still shows its latest finish.
    float best = PersonalBests::Of(i);
    if (best <= 0.0f) best = state.TimeOf(i);
    if (engine::Text* t = TextOf(r, "Time")) t->SetText(Timer::GetFormattedTime(best));
    // A locked level has no medal yet: its medal place says so.
    const Medal m = MedalFor(best, info);
    if (engine::Text* t = TextOf(r, "Medal")) {
      t->SetText(open ? MedalText(m) : "LOCKED");
      t->color = open ? MedalColor(m) : engine::Vector4(0.8f, 0.82f, 0.86f, 1.0f);
    }
  }
}

// Rounds up: 7 levels at 3 a page give (7 + 2) / 3 = 3 pages. It is at least 1 even for an empty
// list, which keeps the clamps valid and the modulo in the page buttons from dividing by zero.
int LevelSelect::pages() const { return perPage_ > 0 ? std::max(1, (levels() + perPage_ - 1) / perPage_) : 1; }

void LevelSelect::ShowPage(int page) {
  page_ = std::clamp(page, 0, pages() - 1);
  Layout();
}

// The page buttons go round: past the last page is the first, so they never go dead under the
// navigation focus.
void LevelSelect::NextPage() { ShowPage((page_ + 1) % pages()); }

// Adding pages() - 1 steps back without going negative: from page 0 of 3, (0 + 2) % 3 is page 2.
void LevelSelect::PreviousPage() { ShowPage((page_ + pages() - 1) % pages()); }

engine::GameObject* LevelSelect::Row(int level) const {
  return level >= 0 && level < levels() ? rows_[static_cast<size_t>(level)].get() : nullptr;
}

void LevelSelect::Layout() {
  // The list's own rectangle and the canvas's scale, in reference units.
  const engine::UIRect area = engine::RectTransform::RectOf(gameObject());
  float scale = 1.0f;
  // The nearest canvas up the parent chain gives the scale; without one it stays 1.
  for (engine::Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<engine::Canvas>()) {
      scale = c->scaleFactor();
      break;
    }
  const int columns = area.width >= 1700.0f ? 2 : 1;
  // A portrait screen's one column has the room for larger text and taller rows; rows and page
  // buttons stay a thumb tall on the smallest screens.
  const float textScale = columns == 1 && area.height > area.width ? kSingleColumnTextScale : 1.0f;
  // The thumb size is in screen pixels, so it is divided by the canvas scale. At scale 0.25 it
  // needs 44 / 0.25 + 2 = 178 units and beats the 124 of a plain row; at scale 1 it needs 46 and
  // the row height wins. The 1e-3 floor prevents a division by zero.
  const float height = std::max(kRowHeight * textScale, std::ceil(kThumbPixels / std::max(scale, 1e-3f)) + 2.0f);
  for (auto& [text, base] : fontSizes_)
    if (engine::Text* t = text.get()) t->fontSize = base * textScale;
  // Columns are capped at 1100 and the block is centred. An area 1600 wide has one column of 1100
  // with 250 free on each side; one 1920 wide has two of 940 and no margin.
  const float width = std::min(1100.0f, (area.width - (columns - 1) * kColumnGap) / columns);
  const float left = (area.width - (width * columns + kColumnGap * (columns - 1))) * 0.5f;
  // All rows on one page when they fit, else room is kept for the page buttons.
  const int fitAll = std::max(1, static_cast<int>((area.height + kGap) / (height + kGap)));
  // One row's height is set aside for the page buttons: in the same area, 676 / 136 gives 4 rows,
  // and the buttons go beneath them.
  const int fitPaged = std::max(1, static_cast<int>((area.height - height) / (height + kGap)));
  const bool paged = fitAll * columns < levels();
  perPage_ = (paged ? fitPaged : fitAll) * columns;
  // A changed screen can leave fewer pages than before, so the current page is pulled back into
  // range before any row uses it.
  page_ = std::clamp(page_, 0, pages() - 1);
  for (int i = 0; i < levels(); ++i) {
    engine::GameObject* r = rows_[static_cast<size_t>(i)].get();
    if (!r) continue;
    // The row's slot on this page. With 8 per page, level 10 on page 1 has slot 2, which in two
    // columns is column 0 of the second line.
    const int k = i - page_ * perPage_;
    const bool here = k >= 0 && k < perPage_;
    // SetActive is called only on a change, since this runs each frame.
    if (r->activeSelf() != here) r->SetActive(here);
    if (!here) continue;
    const int col = k % columns, line = k / columns;
    Place(r, left + col * (width + kColumnGap), line * (height + kGap), width, height);
    // Left and right walk along the line of rows and stop at its ends (or at a locked row), so they
    // never jump out of the list to the buttons above it.
    if (auto* b = r->GetComponent<engine::Button>()) {
      const auto open = [this](int level) -> engine::Button* {
        engine::GameObject* o = Row(level);
        auto* nb = o ? o->GetComponent<engine::Button>() : nullptr;
        return nb && nb->interactable ? nb : nullptr;
      };
      engine::Button* right = col + 1 < columns && k + 1 < perPage_ ? open(i + 1) : nullptr;
      engine::Button* leftOne = col > 0 ? open(i - 1) : nullptr;
      // A button with no open neighbour points to itself, which is what makes the focus stay put.
      b->navRight = right ? right : b;
      b->navLeft = leftOne ? leftOne : b;
    }
  }
  // Counted from the page's capacity and not from the rows shown, so the page buttons keep their
  // place on a short last page.
  const int lines = (perPage_ + columns - 1) / columns;
  const float pageY = lines * (height + kGap);
  const float listWidth = width * columns + kColumnGap * (columns - 1);
  for (engine::Button* b : {previous.get(), next.get()}) {
    if (!b) continue;
    if (b->gameObject()->activeSelf() != paged) b->gameObject()->SetActive(paged);
  }
  if (previous) Place(previous->gameObject(), left, pageY, kPageButtonWidth, height);
  if (next) Place(next->gameObject(), left + listWidth - kPageButtonWidth, pageY, kPageButtonWidth, height);
  if (engine::Text* t = pageText.get()) {
    if (t->gameObject()->activeSelf() != paged) t->gameObject()->SetActive(paged);
    const std::string s = std::to_string(page_ + 1) + " / " + std::to_string(pages());
    if (t->text != s) t->SetText(s);
    Place(t->gameObject(), left + kPageButtonWidth, pageY, listWidth - 2 * kPageButtonWidth, height);
  }
}

void LevelSelect::LoadLevel(int i) {
  const int index = i + 1;
  if (engine::SceneManager::GetSceneNameByBuildIndex(index).empty()) {
    engine::Log::Warning("LevelSelect: no level " + std::to_string(i) + " in the scene list");
    return;
  }
  // Checked here as well as on the button, because this method is registered and can be called
  // without going through a row.
  if (!Unlocked(i, SaveRecord())) {
    engine::Log::Info("LevelSelect: level " + std::to_string(i) + " is locked");
    return;
  }
  engine::SceneManager::LoadScene(index);
}

SB_REGISTER_COMPONENT(LevelSelect, engine::Component) {
  SB_FIELD(row);
  SB_FIELD(sfx);
  SB_FIELD(previous);
  SB_FIELD(next);
  SB_FIELD(pageText);
  SB_METHOD(LoadLevel);
  SB_METHOD(NextPage);
  SB_METHOD(PreviousPage);
  SB_METHOD(ShowPage);
  SB_METHOD(Refresh);
}

}  // namespace game
