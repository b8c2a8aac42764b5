/*
 * Draws a text label and reads its alignment from data. Each draw translates and trims the stored
 * string, builds a style from the current fields, and passes both to the painter, first for the
 * shadow if there is one and then for the text. Nothing is kept between draws, so a changed field
 * or language table shows at the next one.
 */
#include "platform/ui/text.h"

#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/ui/text_table.h"

namespace engine {

TextStyle Text::style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.color = Shade(color);
  s.alignment = alignment;
  s.richText = richText;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  return s;
}

std::string Text::VisibleText() const {
  std::string shown = TextTable::Translate(text);
  if (maxVisibleLines <= 0) return shown;
  // The last maxVisibleLines lines; a final '\n' ends the last line rather than starting one.
  size_t end = shown.size();
  // With a limit of 2, "a\nb\nc\n" first loses its final '\n' (end = 5). The scan then runs back
  // past one '\n' and stops just after the second, at start = 2, giving "b\nc". Text with fewer
  // lines runs the scan down to 0 and is kept from its beginning.
  if (end > 0 && shown[end - 1] == '\n') --end;
  size_t start = end;
  for (int lines = 0; start > 0; --start)
    if (shown[start - 1] == '\n' && ++lines == maxVisibleLines) break;
  return shown.substr(start, end - start);
}

void Text::Draw(UIPainter& painter, const UIRect& r) {
  const std::string shown = VisibleText();
  TextStyle s = style();
  if (shadowColor.w > 0.0f) {
    // The copy changes nothing but the colour, so the shadow breaks and aligns its lines exactly
    // as the text does.
    TextStyle shadow = s;
    shadow.color = Shade(shadowColor);
    UIRect under = r;
    under.x += shadowOffset.x;
    under.y += shadowOffset.y;
    painter.DrawText(under, shown, shadow);
  }
  painter.DrawText(r, shown, s);
}

bool FieldCodec<TextAnchor, void>::Read(TextAnchor& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  long long n = -1;
  std::string ignored;
  // The range check comes before the cast, so no number outside the nine anchors becomes a
  // TextAnchor.
  if (j.is_number() && JsonToInteger(j, 0, 8, n, ignored)) {
    v = static_cast<TextAnchor>(n);
    return true;
  }
  if (j.is_string())
    for (int i = 0; i < 9; ++i)
      if (j.get<std::string>() == names[i]) {
        v = static_cast<TextAnchor>(i);
        return true;
      }
  err = "expected an alignment 0..8 or a name such as \"MiddleCenter\"";
  return false;
}

SB_REGISTER_COMPONENT(Text, engine::UIComponent) {
  SB_FIELD(text);
  SB_FIELD(fontSize);
  SB_FIELD(color);
  SB_FIELD(alignment);
  SB_FIELD(richText);
  SB_FIELD(wrap);
  SB_FIELD(lineSpacing);
  SB_FIELD(maxVisibleLines);
  SB_FIELD(shadowColor);
  SB_FIELD(shadowOffset);
  SB_METHOD(SetText);
}

}  // namespace engine
