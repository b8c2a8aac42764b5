/*
 * Keeps one shared UI state, rebuilds a single ImGui draw list from the live canvases in Render,
 * and routes input to the same widgets. Widgets are collected anew from the transform tree when
 * needed; drawing reads that order forwards and Raycast backwards, so the topmost widget is hit
 * first. A press captures its widget by pointer id, and later moves and the release go there.
 * Mouse hover and navigation focus share the state and displace each other. World-space canvases
 * are drawn but take no part in hit tests or navigation.
 */
#include "platform/ui/ui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/core/enabled_list.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_gl_renderer.h"
#include "platform/ui/ui_painter.h"

namespace engine {
namespace {

// The draw list is built on a pointer to `shared`, so it is declared after it and destroyed before
// it. Widgets are held by Ref and looked up at each use, with null meaning there is none.
struct State {
  Vector2 screen{0.0f, 0.0f};
  std::unique_ptr<UIGLRenderer> renderer;
  std::unique_ptr<ImDrawListSharedData> shared;
  std::unique_ptr<ImDrawList> list;
  // Once set, Render stops before any GL work until Shutdown clears it.
  bool glFailed = false;
  // The widget that took each pointer's press; it keeps getting that pointer's events outside its
  // rectangle.
  std::map<long, Ref<UIComponent>> captured;
  std::map<long, Vector2> backgroundDrags;  // where each such pointer was last
  // Summed over all background pointers: two fingers that each move 10 pixels down add 20.
  Vector2 backgroundDelta{0.0f, 0.0f};
  Ref<Selectable> hovered, selected;
  Ref<InputField> focused;
  std::map<int, UISystem::Overlay> overlays;
  int nextOverlay = 1;
};
State& S() {
  static State s;
  return s;
}

// Parents come before children and siblings keep their order, so later entries draw on top. An
// inactive object cuts off its whole subtree. The root is exempt from the nested-canvas test
// because it carries the canvas being collected.
void CollectWidgets(Transform* t, bool isRoot, std::vector<UIComponent*>& out) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  if (!isRoot && go->GetComponent<Canvas>()) return;  // a nested canvas draws on its own
  for (auto& c : go->components())
    if (auto* w = dynamic_cast<UIComponent*>(c.get()); w && w->isActiveAndEnabled() && !w->IsDestroyPending())
      out.push_back(w);
  for (Transform* child : t->children()) CollectWidgets(child, false, out);
}

bool IsDestroyPending(const UIComponent* w) { return w->IsDestroyPending() || w->gameObject()->IsDestroyPending(); }

// What navigation moves between: the interactive Selectables of the topmost canvas that has any
// (a screen drawn over another owns the keys).
std::vector<Selectable*> NavigationCandidates() {
  const auto canvases = UISystem::CanvasesInOrder();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    std::vector<Selectable*> out;
    for (UIComponent* w : UISystem::WidgetsOf(*c))
      if (auto* s = dynamic_cast<Selectable*>(w); s && s->Interactive()) out.push_back(s);
    // A canvas without interactive Selectables, such as one with labels only, doesn't block the
    // canvases below it.
    if (!out.empty()) return out;
  }
  return {};
}

// Returns null for an empty list.
Selectable* FirstInReadingOrder(const std::vector<Selectable*>& list) {
  Selectable* best = nullptr;
  for (Selectable* s : list) {
    if (!best) {
      best = s;
      continue;
    }
    const UIRect a = s->rect(), b = best->rect();
    // Rows first (a row is widgets whose tops are within half a widget's height), then left to right.
    const float rowTolerance = std::min(a.height, b.height) * 0.5f;
    // With two 40-high widgets at y 100 and y 110 the tolerance is 20, so they share a row and the
    // smaller x wins.
    if (a.y < b.y - rowTolerance || (std::abs(a.y - b.y) <= rowTolerance && a.x < b.x)) best = s;
  }
  return best;
}

// The widget nearest `from` in a direction: its centre must lie that way; the distance along the
// direction counts once and the sideways offset (zero while the two overlap across it) twice.
Selectable* NearestInDirection(Selectable* from, NavInput input, const std::vector<Selectable*>& list) {
  Vector2 dir(0.0f);
  switch (input) {
    case NavInput::Up: dir = {0, -1}; break;  // y points down
    case NavInput::Down: dir = {0, 1}; break;
    case NavInput::Left: dir = {-1, 0}; break;
    case NavInput::Right: dir = {1, 0}; break;
    case NavInput::Submit: return nullptr;
  }
  const UIRect a = from->rect();
  const Vector2 ca = a.center();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : list) {
    if (s == from) continue;
    const UIRect b = s->rect();
    const Vector2 d = b.center() - ca;
    const float along = glm::dot(d, dir);
    // Drops widgets that are behind or level with the current one; a centre must lie more than
    // half a unit ahead.
    if (along <= 0.5f) continue;
    float side;
    if (dir.x == 0.0f)
      side = std::max(0.0f, std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width));
    else
      side = std::max(0.0f, std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height));
    // A widget 100 ahead with no sideways gap scores 100 and beats one 60 ahead and 30 aside,
    // which scores 120. On a tie the earlier one in the list stays.
    const float score = along + 2.0f * side;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  return best;
}

void DrawFocusRing(UIPainter& painter, Selectable* w) {
  const UIRect r = w->rect();
  UIComponent* graphic = w->StateGraphic();
  // At least 3 pixels wide on any screen, just outside the widget so it covers nothing.
  const float thickness = std::max(5.0f, 3.0f / std::max(painter.scale(), 1e-3f));
  // At scale 0.5 the thickness is max(5, 6) = 6 units, which is 3 pixels, and the gap is 6 units.
  const float gap = thickness * 0.5f + 3.0f;
  const UIRect ring{r.x - gap, r.y - gap, r.width + 2 * gap, r.height + 2 * gap};
  const float rounding = (graphic ? graphic->Rounding() : 0.0f) + gap;
  // The dark stroke is 4 pixels wider and goes first, so it shows as an edge around the coloured
  // one.
  painter.StrokeRect(ring, Vector4(0.0f, 0.0f, 0.0f, 0.6f), thickness + 4.0f / std::max(painter.scale(), 1e-3f), rounding);
  painter.StrokeRect(ring, w->focusColor, thickness, rounding);
}

PointerEvent MakeEvent(UIComponent* w, long id, Vector2 screenPos) {
  PointerEvent e;
  e.pointerId = id;
  e.screenPosition = screenPos;
  Canvas* c = w->canvas();
  const float scale = c ? c->scaleFactor() : 1.0f;
  // Converted to canvas units so it can be compared with `rect`: pixel 400 at scale 2 is 200.
  e.position = screenPos / scale;
  e.rect = w->rect();
  return e;
}

void BuildLists(State& s, int width, int height) {
  ImDrawList& dl = *s.list;
  s.shared->ClipRectFullscreen = ImVec4(0, 0, static_cast<float>(width), static_cast<float>(height));
  ImFontAtlas* atlas = UIFont::atlas();
  // Copied on each build because baking the atlas again can move these coordinates.
  s.shared->TexUvWhitePixel = atlas->TexUvWhitePixel;
  s.shared->TexUvLines = atlas->TexUvLines;
  s.shared->Font = UIFont::Pick(24.0f);
  s.shared->FontSize = s.shared->Font ? s.shared->Font->FontSize : 13.0f;
  dl._ResetForNewFrame();
  dl.PushClipRectFullScreen();
  // Records the id that UploadFont stored, so the upload has to come before this build.
  dl.PushTextureID(atlas->TexID);
  Selectable* focus = UISystem::selected();
  auto drawCanvas = [&](Canvas* canvas, const UIPainter& painter) {
    UIPainter p = painter;
    const auto widgets = UISystem::WidgetsOf(canvas);
    // Reset, prepare and draw are separate passes over all widgets. A tint or emphasis that one
    // widget's PrepareDraw gives another is then neither wiped by the reset nor missed because of
    // draw order.
    for (UIComponent* w : widgets) {
      w->tint = Vector4(1.0f);
      w->emphasis = 0.0f;
    }
    for (UIComponent* w : widgets) w->PrepareDraw();
    for (UIComponent* w : widgets) w->Draw(p, w->rect());
    // The ring goes above its own canvas's widgets, but canvases drawn later can still cover it.
    if (focus && std::find(widgets.begin(), widgets.end(), focus) != widgets.end()) DrawFocusRing(p, focus);
  };
  // World-space canvases first, farthest first, so the nearest bar and the screen's own UI are on top.
  if (Camera* camera = Camera::main()) {
    struct Placed {
      Canvas* canvas;
      float scale, depth;
      Vector2 topLeft;
    };
    std::vector<Placed> placed;
    const Vector3 eye = camera->transform()->position();
    for (Canvas* canvas : UISystem::WorldCanvases()) {
      Placed p{canvas, 0.0f, 0.0f, {0.0f, 0.0f}};
      if (!canvas->WorldPlacement(*camera, Vector2(static_cast<float>(width), static_cast<float>(height)), p.scale,
                                  p.topLeft, p.depth))
        continue;
      // A zero mask skips the test. The ray's length is the distance from the eye to the canvas,
      // so objects behind it don't hide it.
      if (canvas->occludedBy.value != 0) {
        const Vector3 to = canvas->transform()->position() - eye;
        if (Physics::Raycast(eye, to, Magnitude(to), canvas->occludedBy)) continue;
      }
      placed.push_back(p);
    }
    // Depths 12, 5 and 30 draw as 30, 12, 5; equal depths keep their order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
    for (const Placed& p : placed) drawCanvas(p.canvas, UIPainter(&dl, s.renderer.get(), p.scale, p.topLeft));
  }
  for (Canvas* canvas : UISystem::CanvasesInOrder())
    drawCanvas(canvas, UIPainter(&dl, s.renderer.get(), canvas->scaleFactor()));
  UIPainter pixels(&dl, s.renderer.get(), 1.0f);
  // Iterates a copy, so an overlay may add or remove overlays while it runs; the change shows at
  // the next build. Render can build twice in one frame, so callbacks must tolerate being called
  // again.
  const auto overlays = s.overlays;
  for (auto& [id, overlay] : overlays) overlay(pixels);
  dl.PopTextureID();
  dl.PopClipRect();
}

}  // namespace

std::vector<Canvas*> UISystem::CanvasesInOrder() {
  std::vector<Canvas*> out;
  for (Canvas* c : EnabledList<Canvas>::All())
    if (c->isActiveAndEnabled() && !c->worldSpace()) out.push_back(c);
  // Stable, so canvases with equal sortOrder keep their list order, and drawing and hit testing
  // agree.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

std::vector<Canvas*> UISystem::WorldCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : EnabledList<Canvas>::All())
    if (c->isActiveAndEnabled() && c->worldSpace()) out.push_back(c);
  return out;
}

// A null canvas gives an empty list. The raw pointers hold only while the widgets live, so collect
// again rather than store them.
std::vector<UIComponent*> UISystem::WidgetsOf(Canvas* canvas) {
  std::vector<UIComponent*> out;
  if (canvas) CollectWidgets(canvas->transform(), true, out);
  return out;
}

void UISystem::SetScreenSize(int width, int height) {
  S().screen = Vector2(static_cast<float>(width), static_cast<float>(height));
  Canvas::screenSize = S().screen;
}

Vector2 UISystem::screenSize() { return S().screen; }

void UISystem::Render(int width, int height) {
  State& s = S();
  // Stored before the failure check, so layout and pointer mapping follow the window even when
  // nothing can be drawn.
  SetScreenSize(width, height);
  if (s.glFailed) return;
  // The renderer pointer stays set after a failed Init, so the glFailed test has to come before
  // this one.
  if (!s.renderer) {
    UIFont::Init();
    s.renderer = std::make_unique<UIGLRenderer>();
    if (!s.renderer->Init()) {
      s.glFailed = true;
      return;
    }
    s.renderer->UploadFont(*UIFont::atlas());
    s.shared = std::make_unique<ImDrawListSharedData>();
    s.shared->SetCircleTessellationMaxError(0.3f);
    // AllowVtxOffset lets a list outgrow 16-bit indices, which the renderer handles through each
    // command's VtxOffset. Textured lines rely on the TexUvLines that BuildLists copies.
    s.shared->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                             ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    s.list = std::make_unique<ImDrawList>(s.shared.get());
  }
  if (UIFont::RebuildIfNeeded()) s.renderer->UploadFont(*UIFont::atlas());
  BuildLists(s, width, height);
  // Text drawn for the first time may have asked for new glyphs: bake them and draw again.
  if (UIFont::RebuildIfNeeded()) {
    // Upload first, since the new list records the texture id and glyph positions. There is one
    // retry only; glyphs first requested in the second build wait for the next Render.
    s.renderer->UploadFont(*UIFont::atlas());
    BuildLists(s, width, height);
  }
  s.renderer->Draw({s.list.get()}, width, height);
}

void UISystem::Shutdown() {
  State& s = S();
  if (s.renderer) s.renderer->Shutdown();
  // The list goes before the shared data it points to. Overlays and their ids are kept, so they
  // draw again after a later Render.
  s.list.reset();
  s.shared.reset();
  s.renderer.reset();
  s.glFailed = false;
  s.captured.clear();
  s.backgroundDrags.clear();
  s.backgroundDelta = Vector2(0.0f);
  s.hovered.reset();
  s.focused.reset();
  s.selected.reset();
  s.hovered.reset();
  UIFont::Shutdown();
}

UIComponent* UISystem::Raycast(Vector2 screenPos) {
  const auto canvases = CanvasesInOrder();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    // Each canvas has its own scale, so the point is converted per canvas: pixel (400, 300) at
    // scale 2 is (200, 150).
    const Vector2 p = screenPos / (*c)->scaleFactor();
    const auto widgets = WidgetsOf(*c);
    for (auto w = widgets.rbegin(); w != widgets.rend(); ++w)
      if ((*w)->Interactive() && (*w)->rect().Contains(p)) return *w;
  }
  return nullptr;
}

bool UISystem::AnyInteractiveVisible() {
  for (Canvas* c : CanvasesInOrder())
    for (UIComponent* w : WidgetsOf(c))
      if (w->Interactive()) return true;
  return false;
}

bool UISystem::PointerDown(long id, Vector2 pos) {
  State& s = S();
  UIComponent* hit = Raycast(pos);
  // A press anywhere but on the focused field ends typing. This comes before OnPointerDown, so the
  // old field's deactivation can't undo a focus taken there.
  if (InputField* f = s.focused.get(); f && f != hit) f->DeactivateInputField();
  if (!hit) {
    // The drag is tracked for scrolling, yet the press is still reported as not taken.
    if (AnyInteractiveVisible()) s.backgroundDrags[id] = pos;
    return false;
  }
  s.captured[id] = Ref<UIComponent>(hit);
  hit->OnPointerDown(MakeEvent(hit, id, pos));
  return true;
}

void UISystem::PointerMove(long id, Vector2 pos) {
  State& s = S();
  // Only the mouse hovers; other pointers just drag.
  if (id == kMousePointer) {
    Selectable* now = dynamic_cast<Selectable*>(Raycast(pos));
    if (Selectable* was = s.hovered.get(); was && was != now) was->SetHovered(false);
    if (now) now->SetHovered(true);
    s.hovered = Ref<Selectable>(now);
    // One focus at a time, the last device's: the mouse moving takes it from the keyboard's ring.
    if (now) s.selected.reset();
  }
  if (auto d = s.backgroundDrags.find(id); d != s.backgroundDrags.end()) {
    s.backgroundDelta += pos - d->second;
    d->second = pos;
  }
  auto it = s.captured.find(id);
  if (it == s.captured.end()) return;
  // If the captured widget is gone, its entry is dropped here.
  if (UIComponent* w = it->second.get())
    w->OnPointerDrag(MakeEvent(w, id, pos));
  else
    s.captured.erase(it);
}

void UISystem::PointerUp(long id, Vector2 pos) {
  State& s = S();
  if (auto d = s.backgroundDrags.find(id); d != s.backgroundDrags.end()) {
    s.backgroundDelta += pos - d->second;
    s.backgroundDrags.erase(d);
  }
  auto it = s.captured.find(id);
  if (it == s.captured.end()) return;
  Ref<UIComponent> ref = it->second;
  // Erased before the callback, with the Ref copied, so a handler that changes the captures can't
  // invalidate the iterator.
  s.captured.erase(it);
  if (UIComponent* w = ref.get()) {
    PointerEvent e = MakeEvent(w, id, pos);
    // The flag is true only if the widget is still active and the release is inside it, so a press
    // dragged off reports false.
    w->OnPointerUp(e, w->isActiveAndEnabled() && e.rect.Contains(e.position));
  }
}

Vector2 UISystem::TakeBackgroundDrag() {
  State& s = S();
  const Vector2 d = s.backgroundDelta;
  // Reading clears the sum, so each movement reaches one caller only.
  s.backgroundDelta = Vector2(0.0f);
  return d;
}

bool UISystem::IsCaptured(long id) {
  auto& c = S().captured;
  auto it = c.find(id);
  return it != c.end() && it->second.get() != nullptr;
}

bool UISystem::TextInput(const std::string& utf8) {
  InputField* f = focused();
  if (!f) return false;
  f->Append(utf8);
  return true;
}

bool UISystem::KeyDown(Key key) {
  InputField* f = focused();
  if (!f) return false;
  switch (key) {
    case Key::Backspace: f->Backspace(); break;
    case Key::Enter: f->Submit(); break;
    case Key::Escape: f->DeactivateInputField(); break;
  }
  // While a field has focus, every key passed here counts as taken.
  return true;
}

InputField* UISystem::focused() {
  InputField* f = S().focused.get();
  // A disabled field counts as unfocused but stays stored, so enabling it brings the focus back.
  return f && f->isActiveAndEnabled() ? f : nullptr;
}

void UISystem::SetFocused(InputField* field) { S().focused = Ref<InputField>(field); }

Selectable* UISystem::selected() {
  Selectable* w = S().selected.get();
  if (!w || !w->isActiveAndEnabled() || !w->Interactive() || IsDestroyPending(w)) return nullptr;
  const auto candidates = NavigationCandidates();
  // A higher canvas with interactive Selectables hides the selection without clearing it; when
  // that canvas closes, the focus returns.
  return std::find(candidates.begin(), candidates.end(), w) != candidates.end() ? w : nullptr;
}

void UISystem::SetSelected(Selectable* widget) { S().selected = Ref<Selectable>(widget); }

bool UISystem::Navigate(NavInput input) {
  if (WantsTextInput()) return false;
  const auto candidates = NavigationCandidates();
  if (candidates.empty()) return false;
  Selectable* current = selected();
  // The keys or the pad take the focus from the mouse: its hover mark goes until it moves again.
  Selectable* hovered = S().hovered.get();
  if (hovered) hovered->SetHovered(false);
  // The local pointer outlives this reset because the first-focus choice below still needs it.
  S().hovered.reset();
  // With nothing focused, any input, Submit included, only places the focus and presses nothing.
  if (!current) {
    const bool hoverOk = hovered && std::find(candidates.begin(), candidates.end(), hovered) != candidates.end();
    SetSelected(hoverOk ? hovered : FirstInReadingOrder(candidates));
    return true;
  }
  if (input == NavInput::Submit) {
    current->OnSubmit();
    return true;
  }
  if (current->OnNavigate(input)) return true;
  // Submit has already returned, so the last case is Right. A link is followed only to a current
  // candidate; otherwise the search by position decides.
  const Ref<Selectable>* link = input == NavInput::Up     ? &current->navUp
                                : input == NavInput::Down ? &current->navDown
                                : input == NavInput::Left ? &current->navLeft
                                                          : &current->navRight;
  if (Selectable* linked = link->get(); linked && std::find(candidates.begin(), candidates.end(), linked) != candidates.end()) {
    SetSelected(linked);
    return true;
  }
  if (Selectable* next = NearestInDirection(current, input, candidates)) SetSelected(next);
  // Also true when nothing lies that way, so the key doesn't reach the game.
  return true;
}

int UISystem::AddOverlay(Overlay overlay) {
  State& s = S();
  // Ids only count up, and the map is walked in id order, so later overlays draw on top.
  const int id = s.nextOverlay++;
  s.overlays[id] = std::move(overlay);
  return id;
}

void UISystem::RemoveOverlay(int id) { S().overlays.erase(id); }

}  // namespace engine
