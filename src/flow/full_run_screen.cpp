/*
 * Fills the menu's results panel once, when the component awakes, and afterwards only places its
 * rows. Awake lets FullRun settle first and goes on only with a finished run, making one line per
 * split and keeping the copies in lines_. Layout sizes and places those lines to fit the rows
 * area, first from Awake and then from Update while the panel is active.
 */
#include "flow/full_run_screen.h"

#include <algorithm>

#include "flow/full_run.h"
#include "flow/level_info.h"
#include "flow/timer.h"
#include "flow/win_screen.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// Gives null for a missing object, child or text, which Put accepts, so a row template without one
// of the texts still works.
engine::Text* TextOf(engine::GameObject* go, const char* child) {
  engine::Transform* t = go ? go->transform()->Find(child) : nullptr;
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

void Put(engine::Text* t, const std::string& s, engine::Vector4 color = {1, 1, 1, 1}) {
  if (!t) return;
  t->SetText(s);
  t->color = color;
}

engine::Vector4 DifferenceColor(float d) {
  return d < 0.0f ? WinScreen::kFaster : d > 0.0f ? WinScreen::kSlower : engine::Vector4(1, 1, 1, 1);
}

}  // namespace

void FullRunScreen::Awake() {
  FullRun::ReachedMenu();  // a run left before its end ends here
  // Read after ReachedMenu, which has turned a running state into idle, so only a completed run
  // opens the panel.
  const bool done = FullRun::state() == FullRun::State::kDone;
  if (engine::GameObject* p = panel.get()) p->SetActive(done);
  if (!done) return;
  for (auto& h : hides)
    if (engine::GameObject* o = h.get()) o->SetActive(false);
  const FullRunRecord& before = FullRun::compare();
  const auto& splits = FullRun::splits();
  const float sum = FullRun::clock();
  Put(total.get(), "TOTAL " + Timer::GetFormattedTime(sum));
  // A run with no earlier record is a new best, so the other branch has a real total to subtract.
  if (FullRun::newBest())
    Put(verdict.get(), before.empty() ? "NEW BEST" : "NEW BEST " + FullRun::FormatDifference(sum - before.total), WinScreen::kFaster);
  else
    Put(verdict.get(), FullRun::FormatDifference(sum - before.total), DifferenceColor(sum - before.total));
  engine::Transform* parent = rows ? rows->transform() : nullptr;
  for (size_t i = 0; row && parent && i < splits.size(); ++i) {
    engine::GameObject* line = engine::Instantiate(row, parent);
    if (!line) continue;
    line->name = "Split " + std::to_string(i);
    lines_.push_back(line);
    Put(TextOf(line, "Name"), LevelInfo::Of(static_cast<int>(i)).NameOr(static_cast<int>(i)));
    Put(TextOf(line, "Split"), Timer::GetFormattedTime(splits[i]));
    // 0 means the earlier record has no split for this level; the text is then emptied so the
    // template's own wording does not show.
    const float target = before.SplitOf(static_cast<int>(i));
    if (target > 0.0f)
      Put(TextOf(line, "Difference"), FullRun::FormatDifference(splits[i] - target), DifferenceColor(splits[i] - target));
    else
      Put(TextOf(line, "Difference"), "");
  }
  Layout();
}

void FullRunScreen::Update() {
  if (panel && panel->activeInHierarchy()) Layout();
}

void FullRunScreen::Layout() {
  if (!rows || lines_.empty()) return;
  const engine::UIRect area = engine::RectTransform::RectOf(rows.get());
  constexpr float kPitch = 58.0f, kHeight = 52.0f, kGap = 40.0f;
  const int fit = std::max(1, static_cast<int>(area.height / kPitch));
  const int n = static_cast<int>(lines_.size());
  // Rounds up, to at most three columns: a 600 high area fits 10 rows, so 25 rows take 3 columns
  // of 9.
  const int columns = std::clamp((n + fit - 1) / fit, 1, 3);
  const int perColumn = (n + columns - 1) / columns;
  const float width = std::min(900.0f, (area.width - (columns - 1) * kGap) / columns);
  // Centres the columns: a single one in a 2000 wide area is 900 wide and starts at 550.
  const float left = (area.width - (width * columns + kGap * (columns - 1))) * 0.5f;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* line = lines_[static_cast<size_t>(i)].get();
    auto* rt = line ? line->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) continue;
    rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
    rt->pivot = {0.0f, 0.0f};
    rt->sizeDelta = {width, kHeight};
    // With 9 rows per column, row 10 goes to column 1, slot 1.
    rt->anchoredPosition = {left + (i / perColumn) * (width + kGap), (i % perColumn) * kPitch};
  }
}

// Acknowledge sets the run back to idle, so this result does not open again at the next menu load.
void FullRunScreen::Close() {
  FullRun::Acknowledge();
  if (engine::GameObject* p = panel.get()) p->SetActive(false);
  for (auto& h : hides)
    if (engine::GameObject* o = h.get()) o->SetActive(true);
}

SB_REGISTER_COMPONENT(FullRunScreen, engine::Component) {
  SB_FIELD(panel);
  SB_FIELD(total);
  SB_FIELD(verdict);
  SB_FIELD(rows);
  SB_FIELD(row);
  SB_FIELD(hides);
  SB_METHOD(Close);
}

}  // namespace game
