/*
 * Maps a number in a range to and from a position along a bar. Presses, drags and navigation moves
 * end in SetValue, which raises onValueChanged only when the value changes; Awake and
 * SetValueWithoutNotify adjust it silently. Draw goes the other way, from the value through
 * normalizedValue to the fill and handle.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/data/registry.h"
#include "platform/ui/ui_painter.h"

namespace engine {

float Slider::Clamped(float v) const {
  // minValue may be the larger one, which reverses the bar; std::clamp needs its limits in order.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Awake() { value = Clamped(value); }

void Slider::SetValueWithoutNotify(float v) { value = Clamped(v); }

void Slider::SetValue(float v) {
  const float nv = Clamped(v);
  // With wholeNumbers, a drag from 3.1 to 3.4 gives 3 both times and raises no event.
  if (nv == value) return;
  value = nv;
  onValueChanged.Invoke(value);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. Reversed limits need no special case: from 10 to 0, value
  // 4 gives -6 / -10 = 0.6.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

float Slider::PointerFraction(const PointerEvent& e) const {
  const UIRect& r = e.rect;
  float t = 0.0f;
  // y grows downward, so BottomToTop turns the fraction round: a press 50 below the top of a bar
  // 200 tall gives 1 - 0.25 = 0.75.
  switch (direction) {
    case Direction::LeftToRight: t = r.width > 0 ? (e.position.x - r.x) / r.width : 0; break;
    case Direction::RightToLeft: t = r.width > 0 ? 1.0f - (e.position.x - r.x) / r.width : 0; break;
    case Direction::BottomToTop: t = r.height > 0 ? 1.0f - (e.position.y - r.y) / r.height : 0; break;
    case Direction::TopToBottom: t = r.height > 0 ? (e.position.y - r.y) / r.height : 0; break;
  }
  return std::clamp(t, 0.0f, 1.0f);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (interactable) SetNormalizedValue(PointerFraction(e));
}

void Slider::OnPointerDrag(const PointerEvent& e) {
  if (interactable) SetNormalizedValue(PointerFraction(e));
}

bool Slider::OnNavigate(NavInput d) {
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  int sign = 0;  // +1: the handle moves toward the end of the bar (the value's maximum)
  // The sign is +1 when the move points the way the bar fills. On a RightToLeft bar, Right
  // compares true with false and gives -1, while Left compares false with false and gives 1.
  if (horizontal && (d == NavInput::Left || d == NavInput::Right))
    sign = (d == NavInput::Right) == (direction == Direction::LeftToRight) ? 1 : -1;
  if (!horizontal && (d == NavInput::Up || d == NavInput::Down))
    sign = (d == NavInput::Up) == (direction == Direction::BottomToTop) ? 1 : -1;
  if (sign == 0) return false;
  // A slider that is not interactable still takes moves along its bar, so they do not carry the
  // focus away; moves across it returned false above.
  if (!interactable) return true;
  // With no step set, a move covers a twentieth of the range. Whole numbers need at least 1: a
  // range of 0 to 5 gives 0.25, which would round back to the old value.
  float s = step > 0.0f ? step : std::abs(maxValue - minValue) / 20.0f;
  if (wholeNumbers) s = std::max(1.0f, std::round(s));
  // With reversed limits the end of the bar holds the smaller number, so the step changes sign.
  SetValue(value + (maxValue >= minValue ? s : -s) * static_cast<float>(sign));
  return true;
}

float Slider::Rounding() const {
  const UIRect r = rect();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  return (horizontal ? r.height : r.width) * 0.5f;
}

void Slider::Draw(UIPainter& painter, const UIRect& r) {
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const float t = normalizedValue();
  const float thick = (horizontal ? r.height : r.width) * 0.35f;
  UIRect track = horizontal ? UIRect{r.x, r.y + (r.height - thick) * 0.5f, r.width, thick}
                            : UIRect{r.x + (r.width - thick) * 0.5f, r.y, thick, r.height};
  painter.FillRect(track, Shade(backgroundColor), thick * 0.5f);
  UIRect fill = track;
  Vector2 handle;
  switch (direction) {
    case Direction::LeftToRight: fill.width = track.width * t; handle = {track.x + fill.width, r.center().y}; break;
    case Direction::RightToLeft:
      fill.width = track.width * t;
      // A fill from the right has to move its start: on a track 200 wide at t 0.25 it is 50 wide
      // and starts 150 in, where the handle is centred.
      fill.x = track.x + track.width - fill.width;
      handle = {fill.x, r.center().y};
      break;
    case Direction::BottomToTop:
      fill.height = track.height * t;
      fill.y = track.y + track.height - fill.height;
      handle = {r.center().x, fill.y};
      break;
    case Direction::TopToBottom: fill.height = track.height * t; handle = {r.center().x, track.y + fill.height}; break;
  }
  if (fill.width > 0 && fill.height > 0) painter.FillRect(fill, fillColor * tint, thick * 0.5f);
  painter.FillCircle(handle, (horizontal ? r.height : r.width) * 0.5f, handleColor * tint);
}

SB_REGISTER_COMPONENT(Slider, engine::Selectable) {
  SB_FIELD(minValue);
  t.Field("min", &Slider::minValue);  // short names accepted too
  t.Field("max", &Slider::maxValue);
  SB_FIELD(maxValue);
  SB_FIELD(value);
  SB_FIELD(wholeNumbers);
  SB_FIELD(direction);
  SB_FIELD(onValueChanged);
  SB_FIELD(backgroundColor);
  SB_FIELD(fillColor);
  SB_FIELD(handleColor);
  SB_FIELD(step);
  SB_METHOD(SetValue);
}

}  // namespace engine
