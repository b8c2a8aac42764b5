/*
 * Each frame this polls FullRun and rewrites the two HUD texts from its state, keeping none of its
 * own. While the run is idle both texts are emptied.
 */
#include "flow/run_splits.h"

#include "flow/auto_splitter_data.h"
#include "flow/full_run.h"
#include "flow/timer.h"
#include "flow/win_screen.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

namespace {

void Put(engine::Text* t, const std::string& s, engine::Vector4 color = {1, 1, 1, 1}) {
  if (!t) return;
  // The text is set only when it differs, as this runs every frame; the colour is assigned each
  // time, so a line without one returns to white.
  if (t->text != s) t->SetText(s);
  t->color = color;
}

}  // namespace

void RunSplits::Start() { Refresh(); }

void RunSplits::Update() { Refresh(); }

void RunSplits::Refresh() {
  const bool shown = FullRun::state() != FullRun::State::kIdle;
  engine::Text* c = clock.get();
  engine::Text* s = split.get();
  if (!shown) {
    Put(c, "");
    Put(s, "");
    return;
  }
  const float now = FullRun::clock();
  Put(c, "RUN " + (now > 0.0f ? Timer::GetFormattedTime(now) : std::string("00:00:000")));
  const int level = AutoSplitterData::levelID();
  const float target = FullRun::compare().SplitOf(level);
  const auto& splits = FullRun::splits();
  // An entry at this index means the level is finished: with 2 splits, level 1 shows its
  // difference and level 2 still shows the target.
  if (level >= 0 && static_cast<size_t>(level) < splits.size()) {
    const float mine = splits[static_cast<size_t>(level)];
    if (target > 0.0f)
      Put(s, FullRun::FormatDifference(mine - target),
          mine < target ? WinScreen::kFaster : mine > target ? WinScreen::kSlower : engine::Vector4(1, 1, 1, 1));
    else
      Put(s, "");
  } else {
    Put(s, target > 0.0f ? "BEST " + Timer::GetFormattedTime(target) : std::string());
  }
}

SB_REGISTER_COMPONENT(RunSplits, engine::Component) {
  SB_FIELD(clock);
  SB_FIELD(split);
}

}  // namespace game
