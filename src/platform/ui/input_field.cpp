/*
 * Edits a line of UTF-8 text at its end and draws it with a blinking caret. Which field is being
 * typed into is kept in UISystem, so activating, deactivating and isFocused all go through that
 * shared slot. Append and Backspace change the text by whole characters and then raise
 * onValueChanged; assigning text directly raises nothing.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/text_table.h"

namespace engine {
namespace {
// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): a three-byte character
// followed by "a" is four bytes and counts as 2.
size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled()) return;
  UISystem::SetSelected(this);
  UISystem::SetFocused(this);
}

void InputField::DeactivateInputField() {
  // Gives up the focus only if this field holds it, so disabling one field does not stop typing in
  // another.
  if (isFocused()) UISystem::SetFocused(nullptr);
}

bool InputField::isFocused() const { return UISystem::focused() == this; }

void InputField::Append(const std::string& utf8) {
  if (!interactable) return;
  std::string add;
  // One line: control characters (newlines, tabs) are not taken.
  for (unsigned char c : utf8)
    if (c >= 0x20 && c != 0x7F) add += static_cast<char>(c);
  if (add.empty()) return;
  if (characterLimit > 0) {
    // The text may already be longer than the limit, since the field is public. Testing that first
    // gives room 0, where the unsigned subtraction would wrap to a huge number.
    size_t room = CountChars(text) >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - CountChars(text);
    size_t i = 0, taken = 0;
    while (i < add.size() && taken < room) {
      // Takes a lead byte with its continuation bytes, so the cut falls between characters: with
      // room 1, two three-byte characters are cut to 3 bytes.
      ++i;
      while (i < add.size() && (static_cast<unsigned char>(add[i]) & 0xC0) == 0x80) ++i;
      ++taken;
    }
    add.resize(i);
    if (add.empty()) return;
  }
  text += add;
  onValueChanged.Invoke(text);
}

void InputField::Backspace() {
  if (!interactable || text.empty()) return;
  // Walks back to the lead byte of the last character, so that its bytes go together and the text
  // stays valid UTF-8.
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  onValueChanged.Invoke(text);
}

void InputField::Submit() {
  // Editing ends first, so a handler may select and activate the field again.
  DeactivateInputField();
  onSubmit.Invoke(text);
}

void InputField::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (interactable) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Draw(UIPainter& painter, const UIRect& r) {
  painter.FillRect(r, Shade(backgroundColor));
  const float pad = fontSize * 0.3f;
  UIRect inner{r.x + pad, r.y, r.width - 2 * pad, r.height};
  TextStyle style;
  style.fontSize = fontSize;
  style.alignment = TextAnchor::MiddleLeft;
  style.richText = false;
  style.wrap = false;
  painter.PushClip(r);
  // Keep the end of a long line (where the caret is) in view.
  const Vector2 size = painter.MeasureText(text, style);
  UIRect shown = inner;
  // Text 420 wide in an inner width of 300 starts 120 further left, which puts its end at the
  // inner right edge; the clip cuts off what sticks out.
  if (size.x > inner.width) shown.x = inner.x + inner.width - size.x;
  shown.width = std::max(inner.width, size.x);
  if (text.empty() && !placeholder.empty() && !isFocused()) {
    style.color = placeholderColor * tint;
    painter.DrawText(inner, TextTable::Translate(placeholder), style);
  } else {
    style.color = textColor * tint;
    painter.DrawText(shown, text, style);
  }
  if (isFocused() && std::fmod(Time::realtimeSinceStartup, 1.0f) < 0.6f) {
    const float x = std::min(inner.x + size.x, inner.x + inner.width) + 2.0f;
    painter.FillRect(UIRect{x, r.center().y - fontSize * 0.5f, std::max(2.0f, fontSize * 0.07f), fontSize},
                     textColor * tint);
  }
  painter.PopClip();
}

SB_REGISTER_COMPONENT(InputField, engine::Selectable) {
  SB_FIELD(text);
  SB_FIELD(placeholder);
  SB_FIELD(fontSize);
  SB_FIELD(characterLimit);
  SB_FIELD(textColor);
  SB_FIELD(placeholderColor);
  SB_FIELD(backgroundColor);
  SB_FIELD(onSubmit);
  SB_FIELD(onValueChanged);
  SB_METHOD(ActivateInputField);
  SB_METHOD(DeactivateInputField);
}

}  // namespace engine
