#pragma once
// Drawing for widgets: shapes, sprites and (rich) text in a canvas's reference units, mapped to
// window pixels by the canvas's scale. Backed by an ImGui draw list and the UI font atlas.
#include <string>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/ui/rect_transform.h"

struct ImDrawList;

namespace engine {

class Texture;
class UIGLRenderer;

// Where text sits in its rectangle (values as stored in scene data: 0..8).
enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

struct TextStyle {
  float fontSize = 32.0f;            // reference units (line height)
  Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;              // <b>...</b> and <i>...</i>
  bool wrap = true;                  // break lines at the rectangle's width
  float lineSpacing = 1.0f;
};

// One run of text with its style flags, after rich-text parsing.
struct TextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
};
// Splits rich text into runs; tags that are not <b>, </b>, <i>, </i> stay as literal text.
std::vector<TextRun> ParseRichText(const std::string& text, bool rich);

class UIPainter {
 public:
  UIPainter(ImDrawList* list, UIGLRenderer* renderer, float scale, Vector2 offset = {0.0f, 0.0f})
      : list_(list), renderer_(renderer), scale_(scale), offset_(offset) {}

  float scale() const { return scale_; }
  // The same draw list with another scale (overlays lay out in their own reference units).
  UIPainter Scaled(float scale, Vector2 offset = {0.0f, 0.0f}) const { return UIPainter(list_, renderer_, scale, offset); }
  Vector2 ToPixels(Vector2 p) const { return offset_ + p * scale_; }

  void FillRect(const UIRect& r, const Vector4& color, float rounding = 0.0f);
  void StrokeRect(const UIRect& r, const Vector4& color, float thickness, float rounding = 0.0f);
  void FillCircle(Vector2 centre, float radius, const Vector4& color);
  void StrokeCircle(Vector2 centre, float radius, const Vector4& color, float thickness);
  void DrawSprite(const UIRect& r, Texture& sprite, const Vector4& color, Vector2 uvMin = {0, 0},
                  Vector2 uvMax = {1, 1});
  void DrawText(const UIRect& r, const std::string& text, const TextStyle& style);
  // Width and height the text takes, in reference units (no wrapping when maxWidth <= 0).
  Vector2 MeasureText(const std::string& text, const TextStyle& style, float maxWidth = 0.0f) const;

  void PushClip(const UIRect& r);
  void PopClip();

 private:
  ImDrawList* list_;
  UIGLRenderer* renderer_;
  float scale_;
  Vector2 offset_;
};

}  // namespace engine
