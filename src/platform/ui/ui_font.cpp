/*
 * Picks the UI font once and keeps an atlas of just the characters needed so far. Init chooses a
 * font file or the built-in font and bakes a starting set; Request then sorts unseen code points
 * into pending or unavailable, and RebuildIfNeeded moves the pending ones into the baked set and
 * bakes again. All of it works on one shared FontState. Each bake destroys the previous ImFont
 * objects, so a pointer from Pick must not be kept across a rebuild.
 */
#include "platform/ui/ui_font.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/ui/font_source.h"

namespace engine {
namespace {

// Must stay in ascending order, because Pick takes the first size that is large enough.
constexpr float kBakeSizes[] = {24.0f, 48.0f, 96.0f};
// Text the game is known to show, baked from the start.
constexpr const char* kStartText = "空二段跳倒带剑";

struct FontState {
  bool initialized = false;
  // Starts true, so usingFallback() also reports true before Init and after Shutdown.
  bool fallback = true;
  std::string file;
  int faceIndex = 0;
  std::vector<unsigned char> data;
  std::unique_ptr<FontCoverage> coverage;  // code points of the font file
  std::unique_ptr<ImFontAtlas> atlas;
  std::vector<ImFont*> fonts;
  // Code points in the atlas, those waiting for the next bake, and those the font lacks.
  std::set<unsigned> have, pending, unavailable;
  std::vector<ImWchar> ranges;
};
FontState& F() {
  static FontState s;
  return s;
}

// Decides whether a code point may be baked. The built-in font counts as covering printable ASCII
// only, 0x20 to 0x7E.
bool Covers(const FontState& s, unsigned cp) {
  if (cp > 0xFFFF) return false;  // ImWchar is 16-bit in this ImGui build
  if (s.fallback) return cp >= 0x20 && cp < 0x7F;
  return s.coverage && s.coverage->Has(cp);
}

// The whole file at its size, in one read (no buffer grown twice over while reading).
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamsize size = in.tellg();
  if (size <= 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The font's bytes: the coverage's own where it read them, else this state's copy of the file.
const std::vector<unsigned char>& FontBytes(const FontState& s) {
  if (s.coverage)
    if (const std::vector<unsigned char>* b = s.coverage->bytes()) return *b;
  return s.data;
}

// Turns the baked set into ImGui's list of inclusive first and last pairs ending in 0. The set is
// sorted, so neighbours merge into one run: 0x41, 0x42, 0x43, 0x50 becomes 0x41, 0x43, 0x50, 0x50,
// 0.
void BuildRanges(FontState& s) {
  s.ranges.clear();
  for (auto it = s.have.begin(); it != s.have.end();) {
    unsigned first = *it, last = *it;
    ++it;
    while (it != s.have.end() && *it == last + 1) last = *it++;
    s.ranges.push_back(static_cast<ImWchar>(first));
    s.ranges.push_back(static_cast<ImWchar>(last));
  }
  s.ranges.push_back(0);
}

// Rebuilds the whole atlas from the have set, at every size. Clearing the atlas frees its fonts,
// so the list of pointers to them is emptied with it.
void Bake(FontState& s) {
  s.atlas->Clear();
  s.fonts.clear();
  if (s.fallback) {
    ImFontConfig cfg;
    cfg.SizePixels = 13.0f;
    s.fonts.push_back(s.atlas->AddFontDefault(&cfg));
  } else {
    // Finished before any font is added, since the atlas keeps a pointer to these ranges until
    // Build and a later push_back could move them.
    BuildRanges(s);
    for (float size : kBakeSizes) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;
      cfg.FontNo = s.faceIndex;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      const std::vector<unsigned char>& bytes = FontBytes(s);
      // The atlas reads these bytes in place (not owned, not copied): one copy of the font in memory.
      s.fonts.push_back(s.atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()), size, &cfg, s.ranges.data()));
    }
  }
  s.atlas->Build();
}

// Inserts straight into the have set, so it only takes effect if a Bake follows. Decoding stops at
// the end of the text, and characters the font lacks are skipped.
void AddText(FontState& s, const char* text) {
  const char* p = text;
  const char* end = text + std::char_traits<char>::length(text);
  while (p < end) {
    unsigned c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    if (n <= 0) break;
    p += n;
    if (Covers(s, c)) s.have.insert(c);
  }
}

}  // namespace

void UIFont::Init() {
  FontState& s = F();
  if (s.initialized) return;
  s = FontState();
  s.atlas = std::make_unique<ImFontAtlas>();
  bool found = false;
  FontChoice choice;
  if (!fontFileOverride.empty()) {
    found = ScanFontFile(fontFileOverride, choice);
    if (!found) Log::Warning("UI font: cannot read \"" + fontFileOverride + "\"");
  } else {
    found = FindUIFont(preferredFamilies, choice);
  }
  if (found) {
    s.file = choice.file;
    s.faceIndex = choice.faceIndex;
    s.coverage = std::move(choice.coverage);
  }
  // The file is read here only when the coverage does not already hold its bytes. A failed read
  // drops to the built-in font just as a failed search does.
  if (found && !(s.coverage && s.coverage->bytes()) && !ReadFile(s.file, s.data)) {
    Log::Warning("UI font: cannot read \"" + s.file + "\"");
    found = false;
  }
  s.fallback = !found;
  if (s.fallback) {
    s.coverage.reset();
    s.file.clear();
    Log::Warning("UI font: no CJK-capable font found (install fonts-wqy-microhei); using the built-in font");
  } else {
    Log::Info("UI font: " + s.file);
  }
  // Printable ASCII goes in without asking the coverage; the other starting characters are added
  // only if the font has them.
  for (unsigned c = 0x20; c < 0x7F; ++c) s.have.insert(c);
  if (!s.fallback) {
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
      if (Covers(s, c)) s.have.insert(c);
    for (unsigned c : {0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x3001u, 0x3002u, 0xFF01u, 0xFF0Cu,
                       0xFF1Au, 0xFF1Fu})
      if (Covers(s, c)) s.have.insert(c);
    AddText(s, kStartText);
  }
  Bake(s);
  s.initialized = true;
}

void UIFont::Shutdown() {
  F() = FontState();
  // Every coverage taken from the font source is gone above, so its caches can go too (the next
  // Init starts it again).
  ReleaseFontSource();
}

bool UIFont::initialized() { return F().initialized; }
bool UIFont::usingFallback() { return F().fallback; }
const std::string& UIFont::fontFile() { return F().file; }

// Cheap to call for every drawn string: a code point is looked up in the font once, then found in
// one of the three sets. Calls before Init are ignored.
void UIFont::Request(const std::string& utf8) {
  FontState& s = F();
  if (!s.initialized) return;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    unsigned c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    if (n <= 0) break;
    p += n;
    if (c < 0x20 || s.have.count(c) || s.pending.count(c) || s.unavailable.count(c)) continue;
    if (Covers(s, c))
      s.pending.insert(c);
    else
      s.unavailable.insert(c);
  }
}

// Does nothing unless something is pending, so many requests share a single bake.
bool UIFont::RebuildIfNeeded() {
  FontState& s = F();
  if (!s.initialized || s.pending.empty()) return false;
  s.have.insert(s.pending.begin(), s.pending.end());
  s.pending.clear();
  Bake(s);
  return true;
}

ImFont* UIFont::Pick(float pixelSize) {
  FontState& s = F();
  if (s.fonts.empty()) return nullptr;
  // Accepts a font up to a tenth too small before moving to the next size: 50 pixels needs at
  // least 45 and gets 48, while 60 needs 54 and gets 96. Beyond the largest, the last font is
  // returned.
  for (ImFont* f : s.fonts)
    if (f->FontSize >= pixelSize * 0.9f) return f;
  return s.fonts.back();
}

ImFontAtlas* UIFont::atlas() { return F().atlas.get(); }

bool UIFont::HasGlyph(unsigned codepoint) {
  FontState& s = F();
  if (s.fonts.empty()) return false;
  // Checking the first font is enough, because all sizes are baked from the same ranges.
  return s.fonts.front()->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

}  // namespace engine
