#pragma once
// The UI's font atlas: a CJK-capable font found through fontconfig (WenQuanYi Micro Hei first),
// baked at a few pixel sizes. Glyphs are baked on demand: every string the UI draws is checked,
// and code points the font has but the atlas lacks are added at the next rebuild, so any text
// the game shows ("空", "二段跳", "倒带", "剑", ...) renders without baking whole CJK ranges.
// Without a usable font file the atlas falls back to ImGui's built-in font (ASCII) with a log line.
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace engine {

class UIFont {
 public:
  // Font families tried in order through fontconfig; the first that covers CJK text wins.
  static inline std::vector<std::string> preferredFamilies{"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                                           "Droid Sans Fallback"};
  // A font file to use instead of the fontconfig search (empty: search). Tests use it.
  static inline std::string fontFileOverride;

  // Finds the font and bakes the starting glyphs; never fails (falls back to the built-in font).
  static void Init();
  // Drops the atlas and releases fontconfig (FcFini), so nothing of it outlives the UI.
  static void Shutdown();
  static bool initialized();
  // True when the built-in fallback font is in use.
  static bool usingFallback();
  static const std::string& fontFile();

  // Notes the code points of `utf8` the atlas lacks; they are baked at the next Rebuild.
  static void Request(const std::string& utf8);
  // Rebuilds the atlas if glyphs were requested; true when the texture must be uploaded again.
  static bool RebuildIfNeeded();
  // The baked size best suited to draw text at `pixelSize`.
  static ImFont* Pick(float pixelSize);
  static ImFontAtlas* atlas();
  // Whether the atlas has a glyph for the code point (tests and diagnostics).
  static bool HasGlyph(unsigned codepoint);
};

}  // namespace engine
