#pragma once
// A text label. Rich text: <b>bold</b> (drawn twice, offset) and <i>italic</i> (sheared glyphs),
// nestable; other tags are shown as written. Lines break at '\n' and, with `wrap`, at the
// rectangle's width (between words, or between any two CJK characters).
#include <string>

#include "platform/data/field_codec.h"

#include "platform/ui/ui_component.h"
#include "platform/ui/ui_painter.h"

namespace engine {

class Text : public UIComponent {
 public:
  std::string text;
  float fontSize = 32.0f;  // reference units
  Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1.0f;
  // When above 0, only the last this many lines (parted by '\n') are drawn: a log shows its end.
  int maxVisibleLines = 0;
  // A drop shadow drawn under the text, `shadowOffset` reference units to the right and down; none
  // while its alpha is 0. It keeps light text readable over a bright sky.
  Vector4 shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
  Vector2 shadowOffset{2.0f, 2.0f};

  void SetText(const std::string& value) { text = value; }
  TextStyle style() const;
  // What is drawn: the text in the language shown, cut to its last lines when they are limited.
  std::string VisibleText() const;
  void Draw(UIPainter& painter, const UIRect& rect) override;
};

// Alignment in data: 0..8 or a name ("UpperLeft" ... "MiddleCenter" ... "LowerRight").
template <>
struct FieldCodec<TextAnchor, void> {
  static bool Read(TextAnchor& v, const DataValue& j, LoadContext&, std::string& err);
};

}  // namespace engine
