// What the web page can ask the game (exported in cmake/web.cmake, called through Module._sb_*;
// docs/web.md). Strings returned stay valid until the next call of any of them.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/object_report.h"
#include "platform/core/game_object.h"
#include "platform/core/main_loop.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/render/quality_settings.h"
#include "platform/render/window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_system.h"

#define SB_EXPORT __attribute__((used, visibility("default")))

using namespace engine;

namespace {

const char* Keep(std::string text) {
  static std::string kept;
  kept = std::move(text);
  return kept.c_str();
}

nlohmann::json Rect(float x, float y, float w, float h) { return {x, y, w, h}; }

}  // namespace

extern "C" {

// The same JSON line as `--print PATH`.
SB_EXPORT const char* sb_query(const char* path) { return Keep(app::ObjectReport(path ? path : "")); }

// {"scene": the active scene's name, "quality": the preset level, "running": the frames go on}
SB_EXPORT const char* sb_scene() {
  nlohmann::json j;
  Scene* s = World::Get().activeScene();
  j["scene"] = s ? s->name() : "";
  j["quality"] = QualitySettings::GetQualityLevel();
  j["running"] = MainLoop::running();
  return Keep(j.dump());
}

// What can be pressed on screen, in drawable pixels from the top-left: the interactive widgets
// with their text, and the on-screen touch controls (see docs/web.md).
SB_EXPORT const char* sb_ui_targets() {
  nlohmann::json j;
  j["screen"] = {Window::Get().width(), Window::Get().height()};
  nlohmann::json widgets = nlohmann::json::array();
  for (Canvas* canvas : UISystem::CanvasesInOrder()) {
    if (!canvas->isActiveAndEnabled()) continue;
    const float scale = canvas->scaleFactor();
    for (UIComponent* w : UISystem::WidgetsOf(canvas)) {
      if (!w->Interactive() || !w->isActiveAndEnabled()) continue;
      const UIRect r = w->rect();
      Text* label = w->gameObject()->GetComponentInChildren<Text>();
      std::string path = w->gameObject()->name;
      for (Transform* t = w->gameObject()->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
      widgets.push_back({{"object", w->gameObject()->name},
                         {"path", path},
                         {"text", label ? label->text : ""},
                         {"rect", Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale)}});
    }
  }
  j["widgets"] = widgets;
  const TouchControls& tc = InputDevices::touchControls();
  const TouchLayout& layout = InputDevices::map().touch;
  const float s = tc.scale();
  auto zone = [&](const Vector4& f) {
    const UIRect z = tc.Zone(f);
    return Rect(z.x * s, z.y * s, z.width * s, z.height * s);
  };
  nlohmann::json buttons = nlohmann::json::array();
  for (const TouchButtonLayout& b : layout.buttons) {
    const Vector2 c = tc.ButtonCentre(b) * s;
    buttons.push_back({{"id", b.id}, {"label", b.label}, {"input", b.input}, {"centre", {c.x, c.y}},
                       {"radius", tc.ButtonRadius(b) * s}, {"shown", tc.ButtonShown(b)}});
  }
  j["touch"] = {{"shown", InputDevices::touchControlsShown()},
                {"stickZone", zone(layout.stickZone)},
                {"lookZone", zone(layout.lookZone)},
                {"buttons", buttons}};
  return Keep(j.dump());
}

// The screen's safe area (notches, rounded corners, the home bar) as insets in drawable pixels,
// from the page's env(safe-area-inset-*): the touch controls stay inside it.
SB_EXPORT void sb_set_safe_area(float left, float top, float right, float bottom) {
  InputDevices::touchControls().SetPlatformSafeArea(std::max(0.0f, left), std::max(0.0f, top),
                                                    std::max(0.0f, right), std::max(0.0f, bottom));
  Canvas::safeInsets = {std::max(0.0f, left), std::max(0.0f, top), std::max(0.0f, right), std::max(0.0f, bottom)};
}

// Frame figures since the last reset (MainLoop::FrameStats): {"frames", "intervalMs",
// "maxIntervalMs", "workMs"}; a non-zero `reset` starts counting again.
SB_EXPORT const char* sb_frame_stats(int reset) {
  const MainLoop::Stats f = MainLoop::FrameStats(reset != 0);
  nlohmann::json j;
  j["frames"] = f.frames;
  j["intervalMs"] = f.intervalMs;
  j["maxIntervalMs"] = f.maxIntervalMs;
  j["workMs"] = f.workMs;
  return Keep(j.dump());
}

// A stored preference (empty when unset) and setting one; written at the end of the frame.
SB_EXPORT const char* sb_pref(const char* key) { return Keep(Prefs::GetString(key ? key : "")); }
SB_EXPORT void sb_set_pref(const char* key, const char* value) {
  if (key && value) Prefs::SetString(key, value);
}

}  // extern "C"
