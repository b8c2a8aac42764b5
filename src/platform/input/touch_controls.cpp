/*
 * Turns finger events into presses and axes of the "touch" input source and draws the matching
 * stick and buttons. A finger gets a role when it lands (button, stick or look) and keeps it until
 * FingerUp. Button presses go to the source at once, while stick and look values wait in
 * stickValue_ and lookDelta_ until Update writes them. Events arrive in pixels and are kept in
 * reference units. Hit tests and drawing take their places and sizes from the same fit() and safe
 * area, so a press lands where the control is seen.
 */
#include "platform/input/touch_controls.h"

#include "platform/render/window.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/input/on_screen_control.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_table.h"
#include "platform/ui/ui_painter.h"

namespace engine {
namespace {
InputSource& Src() { return Input::Source("touch"); }
constexpr float kHitSlop = 1.15f;  // buttons take presses a little outside their drawn circle
constexpr float kGap = 12.0f;      // reference units kept clear between two controls
constexpr float kMinFit = 0.5f;    // the most the controls shrink on a narrow screen

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
// In an area 100 wide starting at 0, a radius of 90 gives the bounds 90 and 90, so the centre
// stays at 90 and the circle overhangs on the right.
Vector2 Clamped(Vector2 c, float r, const UIRect& s) {
  c.x = std::clamp(c.x, s.x + r, std::max(s.x + r, s.x + s.width - r));
  c.y = std::clamp(c.y, s.y + r, std::max(s.y + r, s.y + s.height - r));
  return c;
}
}  // namespace

// Fingers are released before the pointer changes, because letting go converts positions with the
// scale of the layout they were pressed under.
void TouchControls::SetLayout(const TouchLayout* layout) {
  ReleaseAll();
  layout_ = layout;
  shown_.clear();
}

void TouchControls::SetButtonShown(const std::string& id, bool shown) {
  shown_[id] = shown;
  if (shown) return;
  // Fingers on a button that goes away let go of it.
  const auto fingers = fingers_;
  // Walks a copy, since FingerUp erases from fingers_. FingerUp expects pixels, so the stored
  // reference position is scaled back.
  for (auto& [fid, f] : fingers)
    if (f.role == Role::Button)
      if (const TouchButtonLayout* b = FindButton(id); b && b->input == f.input) FingerUp(fid, f.last * scale());
}

void TouchControls::ResetShown() { shown_.clear(); }

void TouchControls::SetPlatformSafeArea(float l, float t, float r, float b) {
  platformInset_[0] = l;
  platformInset_[1] = t;
  platformInset_[2] = r;
  platformInset_[3] = b;
}

float TouchControls::scale() const {
  return Canvas::ScaleFor(screen_, layout_->referenceResolution, layout_->matchWidthOrHeight);
}

UIRect TouchControls::safeArea() const {
  const float s = scale();
  const Vector2 size = (screen_.x > 0 && screen_.y > 0) ? screen_ / s : layout_->referenceResolution;
  // The larger inset wins; they are not added. Platform insets are in pixels: 60 at scale 0.5
  // become 120 units and override a layout minimum of 40.
  const float l = std::max(layout_->left, platformInset_[0] / s), t = std::max(layout_->top, platformInset_[1] / s);
  const float r = std::max(layout_->right, platformInset_[2] / s), b = std::max(layout_->bottom, platformInset_[3] / s);
  return UIRect{l, t, std::max(0.0f, size.x - l - r), std::max(0.0f, size.y - t - b)};
}

UIRect TouchControls::Zone(const Vector4& f) const {
  const UIRect s = safeArea();
  return UIRect{s.x + s.width * f.x, s.y + s.height * f.y, s.width * (f.z - f.x), s.height * (f.w - f.y)};
}

bool TouchControls::portrait() const {
  const UIRect s = safeArea();
  return s.height > s.width;
}

// A button's centre with every offset and radius scaled by k, kept whole inside the safe area.
Vector2 TouchControls::CentreAt(const TouchButtonLayout& b, float k) const {
  const UIRect s = safeArea();
  const bool tall = b.hasPortrait && portrait();
  const Vector2 anchor = tall ? b.portraitAnchor : b.anchor;
  const Vector2 offset = tall ? b.portraitPosition : b.position;
  // Where a button keeps its thumb-sized floor while the layout shrinks, its place from the anchor
  // keeps the proportion of its size, so floored buttons do not close in on each other.
  const float radius = RadiusAt(b, k);
  // With radius 60, k 0.5 and a floor of 46, the offset scales by 46/60, about 0.77, instead of
  // 0.5.
  const float placed = std::max(k, radius / std::max(b.radius, 1e-3f));
  return Clamped(s.min() + Vector2(s.width, s.height) * anchor + offset * placed, radius, s);
}

float TouchControls::RadiusAt(const TouchButtonLayout& b, float k) const {
  float pointsPerPixel = 1.0f;
  const Window& window = Window::Get();
  if (window.isOpen() && window.width() > 0 && window.pointWidth() > 0)
    pointsPerPixel = static_cast<float>(window.pointWidth()) / static_cast<float>(window.width());
  // The floor is a radius of 23 window points, converted to reference units. At scale 0.5 with 400
  // points across 1200 pixels it is 23 / (0.5 / 3) = 138 units.
  return std::max(b.radius * k, 23.0f / (std::max(scale(), 1e-3f) * pointsPerPixel));
}

Vector2 TouchControls::RestAt(float k) const {
  const UIRect s = safeArea();
  const Vector2 rest = portrait() ? layout_->stickRestPortrait : layout_->stickRest;
  return Clamped(Vector2(s.x, s.y + s.height) + rest * k, layout_->stickRadius * k, s);
}

void TouchControls::SetPlayerSize(float size) { size_ = std::clamp(size, kMinSize, kMaxSize); }
// A negative value is stored as -1, which means the layout's own opacity applies.
void TouchControls::SetPlayerOpacity(float opacity) { opacity_ = opacity < 0.0f ? -1.0f : std::clamp(opacity, kMinOpacity, 1.0f); }
float TouchControls::opacity() const { return opacity_ >= 0.0f ? opacity_ : layout_->opacity; }

float TouchControls::fit() const {
  // The largest size, up to the player's size setting, in steps of 5 %, at which no two controls (every button, shown or not, so
  // showing one later moves nothing, and the resting stick) come within kGap of each other.
  const auto& buttons = layout_->buttons;
  for (float k = size_; k > kMinFit; k -= 0.05f) {
    std::vector<std::pair<Vector2, float>> circles{{RestAt(k), layout_->stickRadius * k}};
    for (const auto& b : buttons) circles.push_back({CentreAt(b, k), RadiusAt(b, k)});
    bool clear = true;
    for (size_t i = 0; i < circles.size() && clear; ++i)
      for (size_t j = i + 1; j < circles.size() && clear; ++j)
        clear = glm::length(circles[i].first - circles[j].first) >= circles[i].second + circles[j].second + kGap * k;
    if (clear) return k;
  }
  // The smallest size is returned without a clearance test, so controls may still be closer than
  // kGap here.
  return kMinFit;
}

Vector2 TouchControls::ButtonCentre(const TouchButtonLayout& b) const { return CentreAt(b, fit()); }

const TouchButtonLayout* TouchControls::FindButton(const std::string& id) const {
  for (const auto& b : layout_->buttons)
    if (b.id == id) return &b;
  return nullptr;
}

// A choice made through SetButtonShown overrides both flags, and a linked button ignores `hidden`.
bool TouchControls::ButtonShown(const TouchButtonLayout& b) const {
  if (auto it = shown_.find(b.id); it != shown_.end()) return it->second;
  if (b.linked) return OnScreenControl::AnyShowing(b.id);
  return !b.hidden;
}

Vector2 TouchControls::StickCentre() const {
  for (auto& [id, f] : fingers_)
    if (f.role == Role::Stick) return f.origin;
  return StickRest();
}

Vector2 TouchControls::StickRest() const { return RestAt(fit()); }

// Counts holders per input name: two fingers on "Jump" press it once, and it is released only when
// the second one lifts.
void TouchControls::PressButton(const std::string& input) {
  if (held_[input]++ == 0) Src().Press(input);
}

void TouchControls::ReleaseButton(const std::string& input) {
  auto it = held_.find(input);
  if (it == held_.end()) return;
  if (--it->second <= 0) {
    held_.erase(it);
    Src().Release(input);
  }
}

bool TouchControls::FingerDown(long id, Vector2 px) {
  // An id still tracked is let go first; overwriting its entry would leave its button counted as
  // held.
  if (fingers_.count(id)) FingerUp(id, px);
  const Vector2 p = ToRef(px);
  // Buttons first (nearest centre wins), then the stick's zone, then the look zone.
  const TouchButtonLayout* best = nullptr;
  float bestDist = 0;
  for (const auto& b : layout_->buttons) {
    if (!ButtonShown(b)) continue;
    const float d = glm::length(p - ButtonCentre(b));
    if (d <= ButtonRadius(b) * kHitSlop && (!best || d < bestDist)) {
      best = &b;
      bestDist = d;
    }
  }
  if (best) {
    fingers_[id] = Finger{Role::Button, p, p, best->input};
    PressButton(best->input);
    return true;
  }
  auto roleTaken = [&](Role r) {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second.role == r; });
  };
  // One finger at most steers the stick. A second press in this zone falls through to the look
  // zone test.
  if (Zone(layout_->stickZone).Contains(p) && !roleTaken(Role::Stick)) {
    // The stick's centre goes under the thumb, pulled in so its ring stays on screen.
    fingers_[id] = Finger{Role::Stick, Clamped(p, stickRadius(), safeArea()), p, {}};
    // When the centre was pulled in, the finger is already off it, so the stick value is worked
    // out at once instead of at the next move.
    FingerMove(id, px);
    return true;
  }
  if (Zone(layout_->lookZone).Contains(p) && !roleTaken(Role::Look)) {
    fingers_[id] = Finger{Role::Look, p, p, {}};
    return true;
  }
  return false;
}

void TouchControls::FingerMove(long id, Vector2 px) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  Finger& f = it->second;
  const Vector2 p = ToRef(px);
  if (f.role == Role::Stick) {
    Vector2 v = (p - f.origin) / stickRadius();
    const float len = glm::length(v);
    if (len > 1.0f) v /= len;
    const float dz = std::clamp(layout_->stickDeadZone, 0.0f, 0.95f);
    const float m = std::min(1.0f, len);
    // Rescales what lies past the dead zone so that output starts from 0 and still reaches 1. With
    // a dead zone of 0.1, a tilt of 0.55 gives 0.45 / 0.9 = 0.5.
    stickValue_ = m <= dz ? Vector2(0.0f) : v / std::max(m, 1e-6f) * ((m - dz) / (1.0f - dz));
  } else if (f.role == Role::Look) {
    // Adds up, since several moves can arrive between two Updates.
    lookDelta_ += p - f.last;
  }
  f.last = p;
}

void TouchControls::FingerUp(long id, Vector2 px) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  // Counts the last stretch of a look drag before the finger is forgotten. It can also set the
  // stick value, so the reset to zero must come after it.
  FingerMove(id, px);
  Finger f = it->second;
  fingers_.erase(it);
  if (f.role == Role::Stick) stickValue_ = Vector2(0.0f);
  if (f.role == Role::Button) ReleaseButton(f.input);
}

void TouchControls::ReleaseAll() {
  // FingerUp erases entries, hence the copy. Lifting also runs a final move, so both values are
  // cleared after the loop. The source's axes keep their old values until the next Update.
  const auto fingers = fingers_;
  for (auto& [id, f] : fingers) FingerUp(id, f.last * scale());
  stickValue_ = Vector2(0.0f);
  lookDelta_ = Vector2(0.0f);
}

// Touch y grows downward, so both vertical axes are negated. The stick value persists while held,
// but look motion is spent by each call: at lookScale 0.15, a drag of 20 right and 10 up gives 3
// and 1.5 once, then 0.
void TouchControls::Update() {
  Src().SetAxis("Horizontal", stickValue_.x);
  Src().SetAxis("Vertical", -stickValue_.y);
  Src().SetAxis("Mouse X", lookDelta_.x * layout_->lookScale);
  Src().SetAxis("Mouse Y", -lookDelta_.y * layout_->lookScale);
  lookDelta_ = Vector2(0.0f);
}

void TouchControls::Draw(UIPainter& pixelPainter) const {
  UIPainter p = pixelPainter.Scaled(scale());
  const float a = std::clamp(opacity_ >= 0.0f ? opacity_ : layout_->opacity, 0.0f, 1.0f);
  // Move stick: ring and knob.
  const Vector2 c = StickCentre();
  const float r = stickRadius();
  p.FillCircle(c, r, Vector4(0.0f, 0.0f, 0.0f, 0.35f * a));
  p.StrokeCircle(c, r, Vector4(1.0f, 1.0f, 1.0f, 0.8f * a), 4.0f);
  // The knob follows the value after the dead zone, so it stays centred until the finger leaves
  // that zone.
  p.FillCircle(c + stickValue_ * r, r * 0.42f, Vector4(1.0f, 1.0f, 1.0f, 0.75f * a));
  for (const auto& b : layout_->buttons) {
    if (!ButtonShown(b)) continue;
    const Vector2 bc = ButtonCentre(b);
    const float br = ButtonRadius(b);
    // Looked up by input name, so buttons that share an input light up together.
    const bool down = held_.count(b.input) != 0;
    p.FillCircle(bc, br, Vector4(down ? 1.0f : 0.0f, down ? 1.0f : 0.0f, down ? 1.0f : 0.0f, (down ? 0.55f : 0.35f) * a));
    p.StrokeCircle(bc, br, Vector4(1.0f, 1.0f, 1.0f, 0.85f * a), 4.0f);
    if (b.label == "II") {
      // The pause mark: two upright bars in the UI's own flat style (no typeface's serifs).
      const Vector4 ink = down ? Vector4(0.05f, 0.05f, 0.05f, std::min(1.0f, a * 1.6f)) : Vector4(1.0f, 1.0f, 1.0f, std::min(1.0f, a * 1.8f));
      // For a radius of 90 the bars are 72 tall and 19.8 wide, and run from 9 to 28.8 units either
      // side of the centre.
      const float h = br * 0.8f, w = br * 0.22f, gap = br * 0.2f;
      p.FillRect(UIRect{bc.x - gap * 0.5f - w, bc.y - h * 0.5f, w, h}, ink, w * 0.3f);
      p.FillRect(UIRect{bc.x + gap * 0.5f, bc.y - h * 0.5f, w, h}, ink, w * 0.3f);
    } else if (!b.label.empty()) {
      TextStyle st;
      // Readable on small phones too: at least 12 pixels tall while it fits the circle.
      st.fontSize = std::min(std::max(std::clamp(br * 0.42f, 20.0f, 44.0f), 12.0f / scale()), br * 0.6f);
      st.alignment = TextAnchor::MiddleCenter;
      st.richText = false;
      st.wrap = false;
      st.color = down ? Vector4(0.05f, 0.05f, 0.05f, a * 1.6f) : Vector4(1.0f, 1.0f, 1.0f, std::min(1.0f, a * 1.8f));
      p.DrawText(UIRect{bc.x - br, bc.y - br, br * 2, br * 2}, TextTable::Translate(b.label), st);
    }
  }
}

}  // namespace engine
