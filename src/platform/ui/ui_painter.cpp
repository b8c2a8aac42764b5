/*
 * Turns widget drawing calls given in a canvas's reference units into ImGui draw list commands in
 * window pixels, scaling positions and sizes on the way. Text takes the longest path:
 * ParseRichText cuts a string into styled runs, Tokenize cuts those into words, spaces and
 * newlines with measured widths, and LayoutLines packs the pieces into lines. MeasureText and
 * DrawText share that path, so a measured size matches what is drawn for the same width limit.
 * Pieces point into the strings of the runs, so the runs must stay alive until drawing ends.
 */
#include "platform/ui/ui_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "platform/render/texture.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_gl_renderer.h"

namespace engine {
namespace {

// Clamps each channel to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and
// 1.7 becomes 255.
ImU32 ToColor(const Vector4& c) {
  auto ch = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(ch(c.x), ch(c.y), ch(c.z), ch(c.w));
}

constexpr float kItalicShear = 0.2f;    // x shift per unit of height above the baseline
constexpr float kBoldOffset = 0.045f;   // second draw offset, as a fraction of the font size

// A slice of a run's text, begin inclusive and end exclusive, that owns no characters. The width
// is in pixels and includes the extra for bold.
struct Piece {
  const char* begin;
  const char* end;
  bool bold, italic;
  enum Kind { Word, Space, Newline } kind;
  float width = 0;
};

struct Line {
  std::vector<Piece> pieces;
  float width = 0;
};

bool IsBreakableAlone(unsigned cp) { return cp >= 0x2E80; }  // CJK and full-width forms break anywhere

// FLT_MAX and a wrap width of 0 turn off ImGui's own line breaking, as LayoutLines does that. Bold
// adds the offset of its second draw: at 40 px that is 1.8 px.
float PieceWidth(ImFont* font, float px, const char* b, const char* e, bool bold) {
  float w = font->CalcTextSizeA(px, FLT_MAX, 0.0f, b, e).x;
  return bold ? w + px * kBoldOffset : w;
}

// Runs -> pieces (words, spaces, newlines). The strings of `runs` must outlive the pieces.
std::vector<Piece> Tokenize(const std::vector<TextRun>& runs, ImFont* font, float px) {
  std::vector<Piece> out;
  for (const TextRun& run : runs) {
    const char* p = run.text.data();
    const char* end = p + run.text.size();
    while (p < end) {
      unsigned cp = 0;
      int n = ImTextCharFromUtf8(&cp, p, end);
      if (n <= 0) break;
      Piece piece{p, p + n, run.bold, run.italic, Piece::Word};
      if (cp == '\n') {
        piece.kind = Piece::Newline;
        p += n;
      } else if (cp == ' ' || cp == '\t') {
        piece.kind = Piece::Space;
        const char* q = p;
        while (q < end && (*q == ' ' || *q == '\t')) ++q;
        piece.end = q;
        p = q;
      } else if (IsBreakableAlone(cp)) {
        p += n;
      } else {
        // A word grows until a blank, a newline or a character that breaks alone, and ends with
        // its run at the latest. "ab 中c" gives the pieces "ab", " ", "中" and "c".
        const char* q = p + n;
        while (q < end) {
          unsigned c2 = 0;
          int m = ImTextCharFromUtf8(&c2, q, end);
          if (m <= 0 || c2 == ' ' || c2 == '\t' || c2 == '\n' || IsBreakableAlone(c2)) break;
          q += m;
        }
        piece.end = q;
        p = q;
      }
      if (piece.kind != Piece::Newline) piece.width = PieceWidth(font, px, piece.begin, piece.end, piece.bold);
      out.push_back(piece);
    }
  }
  return out;
}

// Greedy line filling with maxWidth in pixels; zero or less means that only newlines break lines.
// The result has at least one line, so empty text still measures one line high.
std::vector<Line> LayoutLines(const std::vector<Piece>& pieces, ImFont* font, float px, float maxWidth) {
  std::vector<Line> lines(1);
  auto push = [&](const Piece& pc) {
    lines.back().pieces.push_back(pc);
    lines.back().width += pc.width;
  };
  // Takes trailing blanks off the line and its width, so that they don't shift centred or
  // right-aligned text.
  auto trim = [](Line& l) {
    while (!l.pieces.empty() && l.pieces.back().kind == Piece::Space) {
      l.width -= l.pieces.back().width;
      l.pieces.pop_back();
    }
  };
  for (const Piece& pc : pieces) {
    if (pc.kind == Piece::Newline) {
      trim(lines.back());
      lines.emplace_back();
      continue;
    }
    const bool wrapping = maxWidth > 0;
    if (pc.kind == Piece::Space) {
      if (wrapping && lines.back().pieces.empty() && lines.size() > 1) continue;  // no leading space after a wrap
      push(pc);
      continue;
    }
    // With a limit of 100, a line of 70 plus a 5 wide space and a 30 wide word would reach 105, so
    // the space is trimmed and the word opens a new line. A line that is still empty is kept,
    // which avoids a blank line before an over-wide word.
    if (wrapping && lines.back().width + pc.width > maxWidth && !lines.back().pieces.empty()) {
      trim(lines.back());
      lines.emplace_back();
    }
    if (wrapping && pc.width > maxWidth) {
      // A word wider than the line: break it between characters.
      const char* p = pc.begin;
      while (p < pc.end) {
        unsigned cp = 0;
        int n = ImTextCharFromUtf8(&cp, p, pc.end);
        if (n <= 0) break;
        Piece ch = pc;
        ch.begin = p;
        ch.end = p + n;
        ch.width = PieceWidth(font, px, ch.begin, ch.end, ch.bold);
        // An empty line takes its character even if that alone is too wide, so the loop still
        // advances when the box is narrower than one glyph.
        if (lines.back().width + ch.width > maxWidth && !lines.back().pieces.empty()) lines.emplace_back();
        push(ch);
        p += n;
      }
      continue;
    }
    push(pc);
  }
  trim(lines.back());
  return lines;
}

}  // namespace

// Counters rather than flags let tags nest: "a<b>b<i>c</i></b>" gives a plain "a", a bold "b" and
// a bold italic "c". Empty text gives no runs when rich, and one empty run otherwise.
std::vector<TextRun> ParseRichText(const std::string& text, bool rich) {
  std::vector<TextRun> runs;
  if (!rich) {
    runs.push_back({text, false, false});
    return runs;
  }
  int bold = 0, italic = 0;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) runs.push_back({current, bold > 0, italic > 0});
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      static const char* tags[] = {"<b>", "</b>", "<i>", "</i>"};
      int which = -1;
      for (int t = 0; t < 4; ++t)
        if (text.compare(i, std::char_traits<char>::length(tags[t]), tags[t]) == 0) which = t;
      if (which >= 0) {
        // Text gathered so far must leave with the old style before the counters change.
        flush();
        if (which == 0) ++bold;
        // Stopping at zero keeps a stray closing tag from cancelling a later opening one.
        if (which == 1) bold = std::max(0, bold - 1);
        if (which == 2) ++italic;
        if (which == 3) italic = std::max(0, italic - 1);
        i += std::char_traits<char>::length(tags[which]);
        continue;
      }
    }
    current += text[i++];
  }
  flush();
  return runs;
}

void UIPainter::FillRect(const UIRect& r, const Vector4& color, float rounding) {
  if (color.w <= 0.0f) return;
  const Vector2 a = ToPixels(r.min()), b = ToPixels(r.max());
  list_->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y), ToColor(color), rounding * scale_);
}

void UIPainter::StrokeRect(const UIRect& r, const Vector4& color, float thickness, float rounding) {
  if (color.w <= 0.0f) return;
  const Vector2 a = ToPixels(r.min()), b = ToPixels(r.max());
  list_->AddRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), ToColor(color), rounding * scale_, 0, thickness * scale_);
}

void UIPainter::FillCircle(Vector2 centre, float radius, const Vector4& color) {
  if (color.w <= 0.0f) return;
  const Vector2 c = ToPixels(centre);
  list_->AddCircleFilled(ImVec2(c.x, c.y), radius * scale_, ToColor(color));
}

void UIPainter::StrokeCircle(Vector2 centre, float radius, const Vector4& color, float thickness) {
  if (color.w <= 0.0f) return;
  const Vector2 c = ToPixels(centre);
  list_->AddCircle(ImVec2(c.x, c.y), radius * scale_, ToColor(color), 0, thickness * scale_);
}

void UIPainter::DrawSprite(const UIRect& r, Texture& sprite, const Vector4& color, Vector2 uvMin, Vector2 uvMax) {
  if (color.w <= 0.0f || !renderer_) return;
  const unsigned tex = renderer_->SpriteTexture(sprite);
  const Vector2 a = ToPixels(r.min()), b = ToPixels(r.max());
  list_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(a.x, a.y), ImVec2(b.x, b.y),
                  ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y), ToColor(color));
}

// Lays out in pixels, as DrawText does, then converts back. At scale 2, a font size of 20 with
// line spacing 1 and three lines gives 120 px, so 60 units high. A zero scale makes px zero and
// returns before the division.
Vector2 UIPainter::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) const {
  const float px = style.fontSize * scale_;
  ImFont* font = UIFont::Pick(px);
  if (!font || px <= 0) return {0, 0};
  const auto runs = ParseRichText(text, style.richText);
  const auto lines = LayoutLines(Tokenize(runs, font, px), font, px, maxWidth * scale_);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  return Vector2(w, px * style.lineSpacing * static_cast<float>(lines.size())) / scale_;
}

void UIPainter::DrawText(const UIRect& r, const std::string& text, const TextStyle& style) {
  if (text.empty() || style.color.w <= 0.0f) return;
  // Asks for the glyphs before layout; UISystem::Render rebuilds the atlas and draws again if any
  // were missing.
  UIFont::Request(text);
  const float px = style.fontSize * scale_;
  ImFont* font = UIFont::Pick(px);
  if (!font || px <= 0) return;
  const auto runs = ParseRichText(text, style.richText);
  const Vector2 a = ToPixels(r.min()), b = ToPixels(r.max());
  const float boxW = b.x - a.x, boxH = b.y - a.y;
  const auto lines = LayoutLines(Tokenize(runs, font, px), font, px, style.wrap ? boxW : 0.0f);
  const float lineH = px * style.lineSpacing;
  const float totalH = lineH * static_cast<float>(lines.size());
  // The anchor values form a 3 by 3 grid: MiddleRight is 5, so column 2 and row 1.
  const int col = static_cast<int>(style.alignment) % 3, row = static_cast<int>(style.alignment) / 3;
  float y = a.y;
  if (row == 1) y = a.y + (boxH - totalH) * 0.5f;
  if (row == 2) y = b.y - totalH;
  const ImU32 color = ToColor(style.color);
  // The ascent is stored for the font's baked size, so it is scaled to the drawn size.
  const float ascent = font->Ascent * (px / font->FontSize);
  for (const Line& line : lines) {
    float x = a.x;
    if (col == 1) x = a.x + (boxW - line.width) * 0.5f;
    if (col == 2) x = b.x - line.width;
    const float baseline = y + ascent;
    for (const Piece& pc : line.pieces) {
      if (pc.kind == Piece::Word) {
        // Remembers where this word's vertices begin, so the slant below covers both draws of a
        // bold italic word and leaves earlier vertices alone.
        const int vtxStart = list_->VtxBuffer.Size;
        list_->AddText(font, px, ImVec2(x, y), color, pc.begin, pc.end);
        if (pc.bold) list_->AddText(font, px, ImVec2(x + std::max(1.0f, px * kBoldOffset), y), color, pc.begin, pc.end);
        if (pc.italic)
          for (int v = vtxStart; v < list_->VtxBuffer.Size; ++v)
            list_->VtxBuffer[v].pos.x += (baseline - list_->VtxBuffer[v].pos.y) * kItalicShear;
      }
      x += pc.width;
    }
    y += lineH;
  }
}

void UIPainter::PushClip(const UIRect& r) {
  const Vector2 a = ToPixels(r.min()), b = ToPixels(r.max());
  // The last argument intersects the new rectangle with the current clip, so nested clips can only
  // shrink. Each push needs its PopClip.
  list_->PushClipRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), true);
}

void UIPainter::PopClip() { list_->PopClipRect(); }

}  // namespace engine
