// The menu and the level's screens read well on a phone held either way and on a desktop: texts
// fit their boxes and never overlap each other or the on-screen controls, buttons are big
// enough for a thumb, and the level timer stays inside the safe area.
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "flow/full_run.h"
#include "flow/game_manager.h"
#include "flow/level_select.h"
#include "flow/personal_bests.h"
#include "flow/game_state.h"
#include "flow/settings.h"
#include "flow/main_text.h"
#include "flow/player_link.h"
#include "flow_fixture.h"
#include "level_data_fixture.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/text_table.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"

namespace game::testing {
namespace {

using engine::UIRect;

constexpr float kThumbPixels = 44.0f;  // the smallest comfortable touch target, in screen points

struct Box {
  std::string what;
  UIRect px;  // window pixels
};

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Name(const engine::Component* c) {
  std::string path = c->gameObject()->name;
  for (engine::Transform* t = c->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
  return path;
}

UIRect ToPixels(const UIRect& r, float scale) { return {r.x * scale, r.y * scale, r.width * scale, r.height * scale}; }

class ScreenLayoutTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    engine::InputDevices::Init();
    engine::UIFont::Init();
  }
  void TearDown() override {
    engine::InputDevices::Shutdown();
    FlowTest::TearDown();
  }

  // Checks what is on screen now at every size, describing the state in failures.
  void CheckAtEverySize(const std::string& state, const std::function<void(int, int)>& extra = {}) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{390, 844}, std::pair{844, 390}}) {
      SCOPED_TRACE(state + " at " + std::to_string(w) + "x" + std::to_string(h));
      engine::InputDevices::SetScreenSize(w, h);
      if (layoutFrame) Frames(1);  // for screens that lay themselves out for the screen's shape
      CheckScreen(engine::UISystem::AnyInteractiveVisible());
      if (extra) extra(w, h);
    }
  }

  void CheckScreen(bool screenUp) {
    std::vector<Box> texts, obstacles;
    for (engine::Canvas* canvas : engine::UISystem::CanvasesInOrder()) {
      const float scale = canvas->scaleFactor();
      engine::UIPainter measure(nullptr, nullptr, scale);
      for (engine::UIComponent* w : engine::UISystem::WidgetsOf(canvas)) {
        if (auto* b = dynamic_cast<engine::Button*>(w)) {
          const UIRect px = ToPixels(b->rect(), scale);
          EXPECT_GE(std::min(px.width, px.height), kThumbPixels) << Name(b) << " is smaller than a thumb";
        }
        auto* t = dynamic_cast<engine::Text*>(w);
        if (!t || t->text.empty() || t->fontSize <= 0.0f || t->color.w <= 0.0f) continue;
        const std::string shown = t->VisibleText();  // in the language shown
        engine::UIFont::Request(shown);
        engine::UIFont::RebuildIfNeeded();
        const UIRect r = t->rect();
        const engine::Vector2 size = measure.MeasureText(shown, t->style(), t->wrap ? r.width : 0.0f);
        EXPECT_LE(size.x, r.width + 0.5f) << Name(t) << " \"" << shown << "\" is wider than its box";
        EXPECT_LE(size.y, r.height + 0.5f) << Name(t) << " \"" << shown << "\" is taller than its box";
        const int col = static_cast<int>(t->alignment) % 3, row = static_cast<int>(t->alignment) / 3;
        const UIRect drawn{r.x + (r.width - size.x) * 0.5f * col, r.y + (r.height - size.y) * 0.5f * row, size.x, size.y};
        texts.push_back({Name(t) + " \"" + shown + "\"", ToPixels(drawn, scale)});
      }
    }
    ASSERT_FALSE(texts.empty()) << "nothing on screen to check";
    // The on-screen controls show over the level when nothing with buttons is up.
    engine::TouchControls& touch = engine::InputDevices::touchControls();
    if (!screenUp) {
      for (const auto& b : engine::InputDevices::map().touch.buttons) {
        if (!touch.ButtonShown(b)) continue;
        const engine::Vector2 c = touch.ButtonCentre(b) * touch.scale();
        const float r = b.radius * touch.scale();
        obstacles.push_back({"touch button " + b.id, {c.x - r, c.y - r, 2 * r, 2 * r}});
      }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(texts[i].px, texts[j].px)) << texts[i].what << " overlaps " << texts[j].what;
      for (const Box& o : obstacles) EXPECT_FALSE(Overlap(texts[i].px, o.px)) << texts[i].what << " is under the " << o.what;
    }
  }

  // Every widget on screen lies inside the canvas.
  static void EverythingInside() {
    for (engine::Canvas* canvas : engine::UISystem::CanvasesInOrder())
      for (engine::UIComponent* widget : engine::UISystem::WidgetsOf(canvas)) {
        const UIRect r = widget->rect(), c = canvas->rect();
        EXPECT_GE(r.x, c.x - 0.5f) << Name(widget);
        EXPECT_GE(r.y, c.y - 0.5f) << Name(widget);
        EXPECT_LE(r.x + r.width, c.x + c.width + 0.5f) << Name(widget);
        EXPECT_LE(r.y + r.height, c.y + c.height + 0.5f) << Name(widget);
      }
  }

  bool layoutFrame = false;

  static void TimerInsideTheSafeArea(int, int) {
    engine::GameObject* timer = Find("Level Flow/Canvas/Timer");
    ASSERT_NE(timer, nullptr);
    auto* text = timer->GetComponent<engine::Text>();
    const float scale = text->canvas()->scaleFactor();
    const UIRect px = ToPixels(text->rect(), scale);
    engine::TouchControls& touch = engine::InputDevices::touchControls();
    const UIRect safe = ToPixels(touch.safeArea(), touch.scale());
    EXPECT_GE(px.x, safe.x);
    EXPECT_GE(px.y, safe.y);
    EXPECT_LE(px.x + px.width, safe.x + safe.width);
    EXPECT_LE(px.y + px.height, safe.y + safe.height);
  }
};

TEST_F(ScreenLayoutTest, TheMenuAndItsLevelList) {
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  layoutFrame = true;
  CheckAtEverySize("menu", [](int, int) { EverythingInside(); });
}

// Fifteen levels with names and descriptions as long as level data has them, best times and
// medals, every level open: each page of the list fits from the smallest phone to a large
// desktop, and the pages together show every level once.
// Fifteen levels in the scene list (Level11 … Level14 only by name) with names and descriptions as
// long as level data has them.
void UseFifteenLongNamedLevels() {
  std::map<std::string, std::string> files;
  std::vector<std::string> scenes{"Menu"};
  const std::string description = "Wall-run the long way round, then drop and slide the rest ok";  // 60 characters
  EXPECT_EQ(description.size(), 60u);
  for (int i = 0; i < 15; ++i) {
    scenes.push_back("Level" + std::to_string(i));
    const std::string name = i % 2 ? "MAXIMUM OVERDRIVE!" : "The Wandering Wall";  // 18 characters
    files["Level" + std::to_string(i) + ".json"] = R"({"name": ")" + name + R"(", "description": ")" + description +
                                                   R"(", "par": {"gold": 30, "silver": 45, "bronze": 60}})";
  }
  UseDataWithLevels(files);
  engine::SceneManager::SetBuildList(scenes);
}

TEST_F(ScreenLayoutTest, TheLevelListOfFifteenLevelsPageByPageOnEveryScreen) {
  UseFifteenLongNamedLevels();
  std::vector<float> bests;
  for (int i = 0; i < 15; ++i) bests.push_back(i % 4 == 3 ? 0.0f : 6000.0f - 1234.5f * (i % 4));  // long times, every medal and none
  engine::Prefs::SetString(PersonalBests::kKey, PersonalBests::Format(bests));
  engine::Prefs::SetString(LevelSelect::kUnlockAllKey, "1");
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  auto* list = engine::FindObjectOfType<LevelSelect>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->levels(), 15);
  for (auto [w, h] : {std::pair{320, 568}, std::pair{390, 844}, std::pair{844, 390}, std::pair{1280, 720},
                      std::pair{1024, 768}, std::pair{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::InputDevices::SetScreenSize(w, h);
    Frames(1);
    std::vector<int> shown(15, 0);
    for (int page = 0; page < list->pages(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1) + " of " + std::to_string(list->pages()));
      list->ShowPage(page);
      Frames(1);
      CheckScreen(true);
      EverythingInside();
      for (int i = 0; i < 15; ++i) shown[static_cast<size_t>(i)] += list->Row(i)->activeInHierarchy() ? 1 : 0;
    }
    for (int i = 0; i < 15; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], 1) << "level " << i;
    // The page buttons go round.
    list->NextPage();
    EXPECT_EQ(list->page(), 0);
    list->PreviousPage();
    EXPECT_EQ(list->page(), list->pages() - 1);
    EXPECT_GE(list->rowsPerPage(), 4) << "a page shows a good part of the list";
  }
}

TEST_F(ScreenLayoutTest, ALevelsHudPauseDeathAndWinScreens) {
  for (const char* level : {"Level0", "Level5", "Level7", "Level6", "Level8", "Level9"}) {
    ASSERT_TRUE(Load(level));
    engine::InputDevices::forceTouchControls = true;
    Frames(2);
    CheckAtEverySize(std::string(level) + " HUD", TimerInsideTheSafeArea);
    engine::InputDevices::forceTouchControls = false;
    for (const char* screen : {"Pause Menu", "Death Screen", "Win Screen"}) {
      engine::GameObject* s = Find(std::string("Level Flow/Canvas/") + screen);
      ASSERT_NE(s, nullptr) << screen;
      s->SetActive(true);
      Frames(1);
      CheckAtEverySize(std::string(level) + " " + screen, TimerInsideTheSafeArea);
      s->SetActive(false);
    }
  }
}

// A full run of fifteen levels: its clock and split under the level timer, and its results in the
// menu afterwards (every level's split and difference, hours-long times).
TEST_F(ScreenLayoutTest, AFullRunsHudAndItsResults) {
  UseFifteenLongNamedLevels();
  // A best run to compare with, so every split shows a difference.
  FullRunRecord best{99000.0f, {}};
  for (int i = 0; i < 15; ++i) best.splits.push_back(6000.0f * (i + 1));
  engine::Prefs::SetString(FullRun::kKey, FullRun::Format(best));
  FullRun::Start(15);
  ASSERT_TRUE(Load("Level0"));
  engine::InputDevices::forceTouchControls = true;
  Frames(2);
  FullRun::Count(5999.5f);
  layoutFrame = true;
  CheckAtEverySize("Level0 HUD in a full run", TimerInsideTheSafeArea);
  engine::InputDevices::forceTouchControls = false;
  for (int i = 0; i < 15; ++i) {
    FullRun::BeginAttempt();
    FullRun::LevelFinished(i, 5999.5f + (i % 2 ? 3.25f : -2.5f));
  }
  ASSERT_EQ(FullRun::state(), FullRun::State::kDone);
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  ASSERT_TRUE(Find("Canvas/Full Run Results/Panel")->activeInHierarchy());
  for (auto [w, h] : {std::pair{320, 568}, std::pair{390, 844}, std::pair{844, 390}, std::pair{1280, 720},
                      std::pair{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::InputDevices::SetScreenSize(w, h);
    Frames(1);
    CheckScreen(true);
    EverythingInside();
  }
}

// Every page of the settings screen, from the menu and from a level's pause menu. The screen lays
// its rows out for the screen's shape each frame, so each size gets a frame before the check.
TEST_F(ScreenLayoutTest, TheSettingsScreensPages) {
  for (const char* scene : {"Menu", "Level0"}) {
    ASSERT_TRUE(Load(scene));
    Frames(1);
    const std::string path = std::string(scene) == "Menu" ? "Canvas/Settings Screen" : "Level Flow/Canvas/Settings Screen";
    engine::GameObject* screen = Find(path);
    ASSERT_NE(screen, nullptr);
    auto* settings = screen->GetComponent<Settings>();
    settings->OpenScreen();
    Frames(1);
    for (int page = 0; page < 3; ++page) {
      settings->ShowPage(page);
      for (auto [w, h] : {std::pair{1280, 720}, std::pair{390, 844}, std::pair{844, 390}, std::pair{1024, 768},
                          std::pair{768, 1024}, std::pair{320, 568}, std::pair{568, 320}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(std::string(scene) + " settings page " + std::to_string(page) + " at " + std::to_string(w) + "x" +
                     std::to_string(h));
        engine::InputDevices::SetScreenSize(w, h);
        Frames(1);
        CheckScreen(true);
        // Every widget of the page is inside the screen, or, where the page scrolls, wholly off it;
        // a drag on the page's background brings each control in.
        std::set<std::string> controls, seen;
        for (int drag = 0; drag < 12; ++drag) {
          for (engine::Canvas* canvas : engine::UISystem::CanvasesInOrder())
            for (engine::UIComponent* widget : engine::UISystem::WidgetsOf(canvas)) {
              const UIRect r = widget->rect(), c = canvas->rect();
              const bool inside = r.x >= c.x - 0.5f && r.y >= c.y - 0.5f && r.x + r.width <= c.x + c.width + 0.5f &&
                                  r.y + r.height <= c.y + c.height + 0.5f;
              const bool off = r.y + r.height <= c.y + 0.5f || r.y >= c.y + c.height - 0.5f;
              EXPECT_TRUE(inside || off) << Name(widget) << " is cut by the screen's edge";
              if (!widget->Interactive()) continue;
              controls.insert(Name(widget));
              if (inside) seen.insert(Name(widget));
            }
          if (seen.size() == controls.size()) break;
          // A finger on the screen's bottom-left corner (no widget there), moved up half the screen.
          const engine::Vector2 from{2.0f, h - 2.0f};
          engine::InputDevices::InjectTouch(engine::TouchPhase::Down, 7, from);
          engine::InputDevices::InjectTouch(engine::TouchPhase::Move, 7, from - engine::Vector2(0.0f, h * 0.5f));
          engine::InputDevices::InjectTouch(engine::TouchPhase::Up, 7, from - engine::Vector2(0.0f, h * 0.5f));
          Frames(1);
        }
        for (const std::string& c : controls) EXPECT_TRUE(seen.count(c)) << c << " never comes into the screen";
        settings->ShowPage(page);  // back to the top for the next size
      }
    }
  }
}

// A notch and a home bar in both orientations: the menu, a level's HUD, its pause menu and the
// settings screen keep every widget inside the screen's safe area, and the touch controls too.
TEST_F(ScreenLayoutTest, EveryScreenKeepsInsideTheSafeArea) {
  struct Shape {
    int w, h;
    engine::Vector4 insets;  // left, top, right, bottom in pixels
  };
  const Shape shapes[] = {{844, 390, {47, 0, 47, 21}}, {390, 844, {0, 47, 0, 34}}};
  auto checkAll = [&](const std::string& state) {
    for (const Shape& sh : shapes) {
      SCOPED_TRACE(state + " at " + std::to_string(sh.w) + "x" + std::to_string(sh.h));
      engine::Canvas::safeInsets = sh.insets;
      engine::InputDevices::touchControls().SetPlatformSafeArea(sh.insets.x, sh.insets.y, sh.insets.z, sh.insets.w);
      engine::InputDevices::SetScreenSize(sh.w, sh.h);
      Frames(1);
      const UIRect safe{sh.insets.x, sh.insets.y, sh.w - sh.insets.x - sh.insets.z, sh.h - sh.insets.y - sh.insets.w};
      for (engine::Canvas* canvas : engine::UISystem::CanvasesInOrder()) {
        if (canvas->worldSpace()) continue;
        for (engine::UIComponent* widget : engine::UISystem::WidgetsOf(canvas)) {
          const UIRect px = ToPixels(widget->rect(), canvas->scaleFactor());
          if (px.y + px.height <= 0.5f || px.y >= sh.h - 0.5f) continue;  // a settings row scrolled off
          // Full-screen backdrops may reach under the notch; everything else keeps inside.
          if (px.width >= safe.width - 0.5f && px.height >= safe.height - 0.5f) continue;
          EXPECT_GE(px.x, safe.x - 0.5f) << Name(widget);
          EXPECT_GE(px.y, safe.y - 0.5f) << Name(widget);
          EXPECT_LE(px.x + px.width, safe.x + safe.width + 0.5f) << Name(widget);
          EXPECT_LE(px.y + px.height, safe.y + safe.height + 0.5f) << Name(widget);
        }
      }
      engine::TouchControls& touch = engine::InputDevices::touchControls();
      for (const auto& b : engine::InputDevices::map().touch.buttons) {
        const engine::Vector2 c = touch.ButtonCentre(b) * touch.scale();
        const float r = touch.ButtonRadius(b) * touch.scale();
        EXPECT_GE(c.x - r, safe.x - 0.5f) << b.id;
        EXPECT_GE(c.y - r, safe.y - 0.5f) << b.id;
        EXPECT_LE(c.x + r, safe.x + safe.width + 0.5f) << b.id;
        EXPECT_LE(c.y + r, safe.y + safe.height + 0.5f) << b.id;
      }
    }
  };
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  checkAll("menu");
  ASSERT_TRUE(Load("Level0"));
  engine::InputDevices::forceTouchControls = true;
  Frames(2);
  checkAll("Level0 HUD");
  engine::InputDevices::forceTouchControls = false;
  for (const char* screen : {"Pause Menu", "Settings Screen"}) {
    engine::GameObject* s = Find(std::string("Level Flow/Canvas/") + screen);
    ASSERT_NE(s, nullptr) << screen;
    s->SetActive(true);
    Frames(1);
    checkAll(std::string("Level0 ") + screen);
    s->SetActive(false);
  }
  engine::Canvas::safeInsets = engine::Vector4(0.0f);
  engine::InputDevices::touchControls().SetPlatformSafeArea(0, 0, 0, 0);
}

// Touch targets at least 44 points across on the smallest phone, the pause mark included.
TEST_F(ScreenLayoutTest, TouchButtonsAreAThumbWideOnASmallPhone) {
  ASSERT_TRUE(Load("Level0"));
  engine::InputDevices::forceTouchControls = true;
  for (auto [w, h] : {std::pair{320, 568}, std::pair{568, 320}, std::pair{844, 390}}) {
    engine::InputDevices::SetScreenSize(w, h);
    Frames(1);
    engine::TouchControls& touch = engine::InputDevices::touchControls();
    for (const auto& b : engine::InputDevices::map().touch.buttons)
      EXPECT_GE(2.0f * touch.ButtonRadius(b) * touch.scale(), 44.0f) << b.id << " at " << w << "x" << h;
  }
  engine::InputDevices::forceTouchControls = false;
}

// A pickup taken: the power's name pops up while the rewind symbol shows, over the controls.
TEST_F(ScreenLayoutTest, ThePowersNameAndTheRewindSymbolDuringARewind) {
  ASSERT_TRUE(Load("Level0"));
  engine::InputDevices::forceTouchControls = true;
  Frames(2);
  PlayerLink::body->SetPosition({0.0f, 1.5f, 20.0f});  // out along the straight
  GameManager::Instance->StartRewind();
  MainText::Instance->PutText("二段跳");
  Frames(1);
  ASSERT_TRUE(Find("Level Flow/Canvas/Rewind Symbol")->activeSelf());
  CheckAtEverySize("Level0 rewind", TimerInsideTheSafeArea);
  engine::InputDevices::forceTouchControls = false;
}

// The same screens in English: translated texts still fit their boxes and keep clear of each other.
TEST_F(ScreenLayoutTest, InEnglishTooTheMenuHudScreensAndPowersName) {
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  GameState::Instance->SetLanguage("english");
  ASSERT_TRUE(engine::TextTable::active());
  CheckAtEverySize("menu in English");
  for (const char* level : {"Level0", "Level5", "Level7", "Level6", "Level10"}) {
    ASSERT_TRUE(Load(level));
    engine::InputDevices::forceTouchControls = true;
    Frames(2);
    CheckAtEverySize(std::string(level) + " HUD in English", TimerInsideTheSafeArea);
    engine::InputDevices::forceTouchControls = false;
    for (const char* screen : {"Pause Menu", "Death Screen", "Win Screen"}) {
      engine::GameObject* s = Find(std::string("Level Flow/Canvas/") + screen);
      s->SetActive(true);
      Frames(1);
      CheckAtEverySize(std::string(level) + " " + screen + " in English");
      s->SetActive(false);
    }
  }
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  for (const char* power : {"二段跳", "倒带", "剑", "枪"}) {
    MainText::Instance->PutText(power);
    Frames(30);  // grown in
    CheckAtEverySize(std::string(power) + " in English");
  }
}

}  // namespace
}  // namespace game::testing
