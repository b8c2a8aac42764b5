#include "platform/ui/text.h"

#include "platform/data/registry.h"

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

void Text::Draw(UIPainter& painter, const UIRect& r) { painter.DrawText(r, text, style()); }

bool FieldCodec<TextAnchor, void>::Read(TextAnchor& v, const Json& j, LoadContext&, std::string& err) {
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 8) {
    v = static_cast<TextAnchor>(j.get<int>());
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
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("color", &Text::color);
  t.Field("alignment", &Text::alignment);
  t.Field("richText", &Text::richText);
  t.Field("wrap", &Text::wrap);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Method("SetText", &Text::SetText);
}

}  // namespace engine
