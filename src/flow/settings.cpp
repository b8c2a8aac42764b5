#include "flow/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/game_state.h"
#include "flow/level_select.h"
#include "flow/save_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/render/render_scale.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/render/window.h"

namespace game {
namespace {

// A mark that is not assigned is skipped, so callers need no check of their own.
void Mark(engine::Image* image, bool on) {
  if (image) image->SetEnabled(on);
}

// The nearest whole number, halves to the even one.
double RoundHalfEven(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
  return r;
}

}  // namespace

// Scales to hundredths, rounds and scales back: 1.237 becomes 123.7, then 124, then 1.24.
float Settings::TwoDecimals(float v) {
  // The product is taken in double, so 0.125f x 100 is exactly 12.5 and goes to 12.
  return static_cast<float>(RoundHalfEven(static_cast<double>(v) * 100.0) / 100.0);
}

std::string Settings::Number(float v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  std::string s = buf;
  // %.7g already drops trailing zeros, so 80 and 1.25 are finished here. It turns to the exponent
  // form below 0.0001 and from 10000000 up. Zero also leaves here, so the logarithm below never
  // sees it.
  if (s.find('e') == std::string::npos) return s;
  // A plain decimal instead of the exponent form: enough places for seven significant digits.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  // For 0.000025 the exponent is -5, which gives 11 places and "0.00002500000", trimmed below to
  // "0.000025".
  const int places = exponent < 0 ? 6 - exponent : 0;
  std::snprintf(buf, sizeof buf, "%.*f", places, static_cast<double>(v));
  s = buf;
  // Only text with a point is trimmed: the zeros of 10000000 are digits of the number itself.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// Without a SaveManager the members keep what they hold, at first the defaults from their
// declarations.
void Settings::ReadRecord() {
  if (SaveManager* save = SaveManager::Instance.get()) {
    const PlayerSave& s = save->state;
    sensitivity = s.sensitivity;
    volume = s.volume;
    music = s.music;
    fov = s.fov;
    shake = s.cameraShake;
    graphics = s.graphics;
    blur = s.motionBlur;
    slowmo = s.slowmo;
    muted = s.muted;
  }
}

// The record is read first because both update calls draw from the members. page_ is kept from the
// last time, so a reopened screen returns to the page it was left on.
void Settings::Start() {
  started_ = true;
  ReadRecord();
  UpdateAllSliders();
  UpdateAllButtons();
  ShowPage(page_);
}

void Settings::OnEnable() {
  Open = this;
  // Opened again later: the record may have changed meanwhile (the console sets the field of
  // view and the sensitivity), so the screen shows what is stored now.
  if (started_) Start();
}

void Settings::OnDisable() {
  // Another settings screen may have put itself in Open since; its entry must stay.
  if (Open.get() == this) Open.reset();
  // The preview flag is static and would outlast the screen, as would a capture still waiting for
  // a key.
  engine::InputDevices::previewTouchControls = false;
  engine::InputBindings::CancelCapture();
}

void Settings::Update() {
  // Placed anew each frame, so the rows follow a resized or turned screen and rows being switched
  // on or off.
  Layout();
  // "Cancel" (Escape, the pad's Start, the on-screen II) goes back, unless a rebinding capture
  // took the key.
  if (engine::Input::GetButtonDown("Cancel") && !engine::InputBindings::capturing()) CloseScreen();
}

// The rounded value is what gets stored, applied and shown, so the three agree. The slider is not
// moved to it here; it takes the rounded value when UpdateAllSliders next runs.
void Settings::Sensitivity() {
  engine::Slider* s = sliderSens.get();
  if (!s) return;
  sensitivity = TwoDecimals(s->value);
  // Storing and applying are separate steps: without a SaveManager the value still takes effect
  // through GameState but is not kept.
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.sensitivity = sensitivity;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetSensitivity(sensitivity);
  if (engine::Text* t = sensText.get()) t->SetText(Number(sensitivity));
}

void Settings::Fov() {
  engine::Slider* s = sliderFov.get();
  if (!s) return;
  // Taken unrounded, unlike the sensitivity; only the label is cut to seven significant digits.
  fov = s->value;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.fov = fov;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetFov(fov);
  if (engine::Text* t = fovText.get()) t->SetText(Number(fov));
}

void Settings::Volume() {
  engine::Slider* s = sliderVol.get();
  if (!s) return;
  volume = s->value;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.volume = volume;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetVolume(volume);
}

void Settings::Music() {
  engine::Slider* s = sliderMusic.get();
  if (!s) return;
  music = s->value;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.music = music;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetMusic(music);
}

// Flips the screen's copy and writes that over the record, so the copy must match the record
// beforehand; ReadRecord sees to that at each opening. The other toggles work the same way.
void Settings::ToggleShake() {
  shake = !shake;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.cameraShake = shake;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetShake(shake);
  UpdateAllButtons();
}

void Settings::ToggleGraphics() {
  graphics = !graphics;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.graphics = graphics;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetGraphics(graphics);
  UpdateAllButtons();
}

void Settings::ToggleBlur() {
  blur = !blur;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.motionBlur = blur;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetBlur(blur);
  UpdateAllButtons();
}

void Settings::ToggleSlowmo() {
  slowmo = !slowmo;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.slowmo = slowmo;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetSlowmo(slowmo);
  UpdateAllButtons();
}

void Settings::ToggleGhost() {
  if (GameState* gs = GameState::Instance.get()) gs->SetGhost(!gs->ghost);
  UpdateAllButtons();
}

// The mark for this one is lit while the sound is off.
void Settings::ToggleMute() {
  muted = !muted;
  if (SaveManager* save = SaveManager::Instance.get()) {
    save->state.muted = muted;
    save->Save();
  }
  if (GameState* gs = GameState::Instance.get()) gs->SetMuted(muted);
  UpdateAllButtons();
}

void Settings::ToggleLanguage() {
  GameState* gs = GameState::Instance.get();
  if (!gs) return;
  const auto& names = GameState::Languages();
  size_t i = 0;
  while (i < names.size() && names[i] != gs->language) ++i;
  // Steps to the next name and wraps at the end: with three names, index 2 leads to (2 + 1) % 3 =
  // 0.
  gs->SetLanguage(names[(i + 1) % names.size()]);
  UpdateAllButtons();
}

void Settings::ToggleRenderScale() {
  engine::RenderScale::SetMode(engine::RenderScale::Next(engine::RenderScale::mode()));
  UpdateAllButtons();
}

// The screen keeps no copy of the touch values; UpdateAllSliders reads them back from GameState.
void Settings::TouchSize() {
  if (engine::Slider* s = sliderTouchSize.get())
    if (GameState* gs = GameState::Instance.get()) gs->SetTouchSize(s->value);
}

void Settings::TouchOpacity() {
  if (engine::Slider* s = sliderTouchOpacity.get())
    if (GameState* gs = GameState::Instance.get()) gs->SetTouchOpacity(s->value);
}

void Settings::ResetControls() { engine::InputBindings::ResetAll(); }

void Settings::UpdateAllSliders() {
  // Without notifying: showing the stored values is no change to store.
  if (engine::Slider* s = sliderSens.get()) s->SetValueWithoutNotify(sensitivity);
  if (engine::Slider* s = sliderFov.get()) s->SetValueWithoutNotify(fov);
  if (engine::Slider* s = sliderMusic.get()) s->SetValueWithoutNotify(music);
  if (engine::Slider* s = sliderVol.get()) s->SetValueWithoutNotify(volume);
  if (GameState* gs = GameState::Instance.get()) {
    if (engine::Slider* s = sliderTouchSize.get()) s->SetValueWithoutNotify(gs->touchSize);
    if (engine::Slider* s = sliderTouchOpacity.get()) s->SetValueWithoutNotify(gs->touchOpacity);
  }
  if (engine::Text* t = sensText.get()) t->SetText(Number(sensitivity));
  if (engine::Text* t = fovText.get()) t->SetText(Number(fov));
}

void Settings::ToggleUnlockAll() {
  LevelSelect::SetUnlockAll(!LevelSelect::UnlockAll());
  Mark(unlockAllBtn.get(), LevelSelect::UnlockAll());
}

void Settings::UpdateAllButtons() {
  Mark(shakeBtn.get(), shake);
  Mark(graphicsBtn.get(), graphics);
  Mark(blurBtn.get(), blur);
  Mark(slowmoBtn.get(), slowmo);
  Mark(muteBtn.get(), muted);
  Mark(unlockAllBtn.get(), LevelSelect::UnlockAll());
  Mark(ghostBtn.get(), GameState::Instance ? GameState::Instance->ghost : GameState::GhostsOn());
  if (engine::Text* t = languageText.get())
    t->SetText(GameState::LanguageName(GameState::Instance ? GameState::Instance->language : "game"));
  if (engine::Text* t = renderScaleText.get()) t->SetText(engine::RenderScale::Label(engine::RenderScale::mode()));
}

void Settings::ShowPage(int page) {
  if (pages.empty()) return;
  scroll_ = 0.0f;  // a page shows from its top
  page_ = std::clamp(page, 0, static_cast<int>(pages.size()) - 1);
  engine::InputBindings::CancelCapture();
  for (size_t i = 0; i < pages.size(); ++i)
    if (engine::GameObject* p = pages[i].get()) p->SetActive(static_cast<int>(i) == page_);
  for (size_t i = 0; i < tabMarks.size(); ++i) Mark(tabMarks[i].get(), static_cast<int>(i) == page_);
  // The touch page (the one with the touch sliders) shows the controls as they will look.
  engine::GameObject* touchPage = sliderTouchSize ? sliderTouchSize->gameObject() : nullptr;
  while (touchPage && touchPage->transform()->parent() && touchPage->transform()->parent()->gameObject() != gameObject())
    touchPage = touchPage->transform()->parent()->gameObject();
  engine::InputDevices::previewTouchControls =
      touchPage && pages[static_cast<size_t>(page_)].get() == touchPage && gameObject()->activeInHierarchy();
  Layout();
}

void Settings::OpenScreen() {
  // Only what was showing comes back on close (a tutorial line already gone stays gone).
  hidden_.clear();
  for (auto& h : hides)
    if (engine::GameObject* o = h.get(); o && o->activeSelf()) {
      o->SetActive(false);
      // Remembers just the objects switched off here, in the list that CloseScreen switches back
      // on.
      hidden_.push_back(h);
    }
  gameObject()->SetActive(true);
}

void Settings::CloseScreen() {
  closedFrame = engine::Time::frameCount;
  gameObject()->SetActive(false);
  for (auto& h : hidden_)
    if (engine::GameObject* o = h.get()) o->SetActive(true);
  // Emptied so that a second close does not show objects that something else has hidden since.
  hidden_.clear();
}

void Settings::Layout() {
  const engine::Vector2 drag = engine::UISystem::TakeBackgroundDrag();
  if (page_ < 0 || page_ >= static_cast<int>(pages.size())) return;
  engine::GameObject* page = pages[static_cast<size_t>(page_)].get();
  if (!page) return;
  // The canvas rectangle in reference units (the same scaling the widgets use).
  engine::Vector2 size = engine::Canvas::defaultReference;
  float pixelsPerUnit = 1.0f;
  for (engine::Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<engine::Canvas>()) {
      const engine::UIRect r = c->rect();
      size = {r.width, r.height};
      pixelsPerUnit = std::max(1e-3f, c->scaleFactor());
      break;
    }
  // A thumb's width (46 points: CSS pixels in the browser) in reference units.
  float pointsPerPixel = 1.0f;
  const engine::Window& window = engine::Window::Get();
  if (window.isOpen() && window.width() > 0 && window.pointWidth() > 0)
    pointsPerPixel = static_cast<float>(window.pointWidth()) / static_cast<float>(window.width());
  const float thumb = 46.0f / (pixelsPerUnit * pointsPerPixel);

  // Rows stand in columns under the title and tabs: as few columns as fit the rows into the
  // height (as many as the width takes at most); if they still do not fit, rows closer together
  // and thinner, down to a floor that keeps them big enough for a thumb; below that the page
  // scrolls.
  constexpr float kTabsAt = 160.0f, kBottom = 24.0f, kRow = 124.0f, kHeight = 112.0f, kSide = 60.0f, kGap = 60.0f;
  // The tab row and Back (children of the screen named "... Tab" and "Back"): a thumb tall at
  // least; the rows start below them.
  const float tabHeight = std::max(kHeight, thumb);
  for (engine::Transform* child : transform()->children()) {
    const std::string& name = child->gameObject()->name;
    if (name == "Back" || (name.size() > 4 && name.compare(name.size() - 4, 4, " Tab") == 0))
      if (auto* rt = child->gameObject()->GetComponent<engine::RectTransform>()) rt->sizeDelta.y = tabHeight;
  }
  const float kTop = std::max(300.0f, kTabsAt + tabHeight + 28.0f);
  constexpr float kMinWidth = 600.0f, kMaxWidth = 1000.0f, kRowGap = kRow - kHeight;
  std::vector<engine::RectTransform*> rows;
  for (engine::Transform* child : page->transform()->children())
    if (child->gameObject()->activeSelf())
      if (auto* rt = child->gameObject()->GetComponent<engine::RectTransform>()) rows.push_back(rt);
  if (rows.empty()) return;
  const int n = static_cast<int>(rows.size());
  const float bottomEdge = size.y - kBottom;
  const float view = std::max(1.0f, bottomEdge - kTop);
  const int maxColumns = std::max(1, static_cast<int>((size.x - 2 * kSide + kGap) / (kMinWidth + kGap)));
  const float fullPitch = std::max(kRow, thumb + kRowGap);
  int columns = 1;
  while (columns < maxColumns && ((n + columns - 1) / columns) * fullPitch - kRowGap > view) ++columns;
  const int perColumn = (n + columns - 1) / columns;
  const float minPitch = std::max(96.0f, thumb + kRowGap);
  const float pitch = std::clamp((view + kRowGap) / static_cast<float>(perColumn), std::min(minPitch, fullPitch), fullPitch);
  const float height = pitch - kRowGap;
  const float width = std::min(kMaxWidth, (size.x - 2 * kSide - (columns - 1) * kGap) / columns);
  const float left = (size.x - (width * columns + kGap * (columns - 1))) * 0.5f;

  // Scrolling: the drag (a finger moving up shows the rows below), then the focused row in view.
  const float content = perColumn * pitch - kRowGap;
  const float range = std::max(0.0f, content - view);
  scroll_ -= drag.y / pixelsPerUnit;
  if (engine::Selectable* focus = engine::UISystem::selected(); focus && range > 0.0f && height <= view) {
    engine::Transform* t = focus->gameObject()->transform();
    while (t && t->parent() && t->parent() != page->transform()) t = t->parent();
    for (size_t i = 0; t && i < rows.size(); ++i)
      if (rows[i]->gameObject()->transform() == t) {
        const float y = static_cast<float>(static_cast<int>(i) % perColumn) * pitch;
        scroll_ = std::clamp(scroll_, y + height - view, y);
      }
  }
  scroll_ = std::clamp(scroll_, 0.0f, range);

  for (size_t i = 0; i < rows.size(); ++i) {
    const int col = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn;
    engine::RectTransform* rt = rows[i];
    rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
    rt->pivot = {0.0f, 0.0f};
    rt->sizeDelta = {width, height};
    // Rows are placed in the canvas's frame: the page fills the screen. A row scrolled out of
    // view goes off the screen, past the edge it left by, so that it can be neither seen nor
    // touched, and navigation still finds it in its place.
    float y = kTop + row * pitch - scroll_;
    // (A whole screen further, so that not even the margins outside the safe area show it.)
    if (y < kTop - 0.5f)
      y -= kTop + height + size.y;
    else if (y + height > bottomEdge + 0.5f)
      y += kBottom + height + size.y;
    rt->anchoredPosition = {left + col * (width + kGap), y};
    // A row's toggle box: a thumb wide at least, inside the row.
    for (engine::Transform* part : rt->gameObject()->transform()->children())
      if (part->gameObject()->name == "Toggle")
        if (auto* box = part->gameObject()->GetComponent<engine::RectTransform>()) {
          const float side = std::min(height, std::max(kHeight, thumb));
          box->sizeDelta = {side, side};
        }
  }
}

SB_REGISTER_COMPONENT(Settings, engine::Component) {
  SB_FIELD(sliderSens);
  SB_FIELD(sliderVol);
  SB_FIELD(sliderMusic);
  SB_FIELD(sliderFov);
  SB_FIELD(sensText);
  SB_FIELD(fovText);
  SB_FIELD(shakeBtn);
  SB_FIELD(graphicsBtn);
  SB_FIELD(blurBtn);
  SB_FIELD(slowmoBtn);
  SB_FIELD(ghostBtn);
  SB_FIELD(muteBtn);
  SB_FIELD(unlockAllBtn);
  SB_FIELD(sliderTouchSize);
  SB_FIELD(sliderTouchOpacity);
  SB_FIELD(languageText);
  SB_FIELD(renderScaleText);
  SB_FIELD(pages);
  SB_FIELD(tabMarks);
  SB_FIELD(hides);
  SB_METHOD(Sensitivity);
  SB_METHOD(Fov);
  SB_METHOD(Volume);
  SB_METHOD(Music);
  SB_METHOD(ToggleShake);
  SB_METHOD(ToggleGraphics);
  SB_METHOD(ToggleBlur);
  SB_METHOD(ToggleSlowmo);
  SB_METHOD(ToggleGhost);
  SB_METHOD(ToggleMute);
  SB_METHOD(ToggleUnlockAll);
  SB_METHOD(ToggleLanguage);
  SB_METHOD(ToggleRenderScale);
  SB_METHOD(TouchSize);
  SB_METHOD(TouchOpacity);
  SB_METHOD(ResetControls);
  SB_METHOD(ShowPage);
  SB_METHOD(OpenScreen);
  SB_METHOD(CloseScreen);
  SB_METHOD(UpdateAllSliders);
  SB_METHOD(UpdateAllButtons);
}

}  // namespace game
