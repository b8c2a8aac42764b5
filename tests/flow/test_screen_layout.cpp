// The menu and the level's screens read well on a phone held either way and on a desktop: texts
// fit their boxes and never overlap each other or the on-screen controls, buttons are big
// enough for a thumb, and the level timer stays inside the safe area.
#include <algorithm>
#include <functional>
#include <sstream>

#include "flow/game_manager.h"
#include "flow_fixture.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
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
        engine::UIFont::Request(t->text);
        engine::UIFont::RebuildIfNeeded();
        const UIRect r = t->rect();
        const engine::Vector2 size = measure.MeasureText(t->text, t->style(), t->wrap ? r.width : 0.0f);
        EXPECT_LE(size.x, r.width + 0.5f) << Name(t) << " \"" << t->text << "\" is wider than its box";
        EXPECT_LE(size.y, r.height + 0.5f) << Name(t) << " \"" << t->text << "\" is taller than its box";
        const int col = static_cast<int>(t->alignment) % 3, row = static_cast<int>(t->alignment) / 3;
        const UIRect drawn{r.x + (r.width - size.x) * 0.5f * col, r.y + (r.height - size.y) * 0.5f * row, size.x, size.y};
        texts.push_back({Name(t) + " \"" + t->text + "\"", ToPixels(drawn, scale)});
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
  CheckAtEverySize("menu");
}

TEST_F(ScreenLayoutTest, ALevelsHudPauseDeathAndWinScreens) {
  for (const char* level : {"Level0", "Level1", "Level2", "Level3", "Level4", "Level5"}) {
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

}  // namespace
}  // namespace game::testing
