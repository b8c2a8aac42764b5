/*
 * Finds a font file, bakes its glyphs into an ImGui atlas and adds further glyphs as texts ask for
 * them. All state sits in one shared FontState. Init must come first; after that, Request collects
 * missing code points and RebuildIfNeeded bakes them in one go. A rebuild replaces the ImFont
 * objects, so pointers from Pick or atlas texture data taken before it must not be used
 * afterwards.
 */
#include "platform/ui/ui_font.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "platform/core/log.h"

namespace engine {
namespace {

// Keep these in ascending order: Pick takes the first size that is large enough and treats the
// last as the largest.
constexpr float kBakeSizes[] = {24.0f, 48.0f, 96.0f};
// Text the game is known to show, baked from the start.
constexpr const char* kStartText = "空二段跳倒带剑";

// A code point sits in at most one of `have`, `pending` and `unavailable`. `data` and `ranges`
// live here because the atlas keeps pointers into both without owning them.
struct FontState {
  bool initialized = false;
  bool fallback = true;
  std::string file;
  int faceIndex = 0;
  std::vector<unsigned char> data;
  FcCharSet* charset = nullptr;  // coverage of the font file (owned copy)
  std::unique_ptr<ImFontAtlas> atlas;
  std::vector<ImFont*> fonts;
  std::set<unsigned> have, pending, unavailable;
  std::vector<ImWchar> ranges;
};
FontState& F() {
  static FontState s;
  return s;
}

// Set once fontconfig has been initialised, so Shutdown releases its configuration and caches.
bool fontconfigUp = false;

bool StartFontconfig() {
  if (!FcInit()) return false;
  fontconfigUp = true;
  return true;
}

bool Covers(const FontState& s, unsigned cp) {
  if (cp > 0xFFFF) return false;  // ImWchar is 16-bit in this ImGui build
  if (s.fallback) return cp >= 0x20 && cp < 0x7F;
  return s.charset && FcCharSetHasChar(s.charset, cp);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// Asks fontconfig for a font covering the sample CJK text; fills file, index and coverage.
bool FindFont(FontState& s) {
  if (!StartFontconfig()) return false;
  // Takes over `pat` and destroys it on both outcomes, so callers must not free it. The FontState
  // is filled in just on success.
  auto tryPattern = [&](FcPattern* pat) -> bool {
    FcCharSet* need = FcCharSetCreate();
    for (unsigned cp : {0x7A7Au, 0x5251u, 0x8DF3u}) FcCharSetAddChar(need, cp);  // 空 剑 跳
    FcPatternAddCharSet(pat, FC_CHARSET, need);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    bool ok = false;
    if (match) {
      FcChar8* file = nullptr;
      FcCharSet* cs = nullptr;
      int index = 0;
      // Fontconfig returns its closest match even when that font lacks the requested characters,
      // so the coverage is compared with `need` before the font is accepted.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetIsSubset(need, cs)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        s.file = reinterpret_cast<const char*>(file);
        s.faceIndex = index;
        // `cs` belongs to `match`, which is destroyed below, so the state takes its own copy.
        // Shutdown or a failed Init releases it.
        s.charset = FcCharSetCopy(cs);
        ok = true;
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(need);
    FcPatternDestroy(pat);
    return ok;
  };
  for (const std::string& family : UIFont::preferredFamilies) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (tryPattern(pat)) return true;
  }
  // Any font with the glyphs.
  return tryPattern(FcPatternCreate());
}

// Coverage of an explicitly named file, read through fontconfig's scanner.
bool ScanFile(FontState& s, const std::string& path) {
  if (!StartFontconfig()) return false;
  int count = 0;
  FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!pat) return false;
  FcCharSet* fileCs = nullptr;
  bool ok = FcPatternGetCharSet(pat, FC_CHARSET, 0, &fileCs) == FcResultMatch;
  if (ok) {
    s.file = path;
    s.faceIndex = 0;
    s.charset = FcCharSetCopy(fileCs);
  }
  FcPatternDestroy(pat);
  return ok;
}

// Turns the sorted set into ImGui's format: inclusive first/last pairs ended by a 0. For example,
// 0x41, 0x42, 0x43 and 0x61 become 0x41, 0x43, 0x61, 0x61, 0.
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

void Bake(FontState& s) {
  // Clearing the atlas destroys its fonts, so the list of pointers to them has to be emptied too.
  s.atlas->Clear();
  s.fonts.clear();
  if (s.fallback) {
    ImFontConfig cfg;
    cfg.SizePixels = 13.0f;
    s.fonts.push_back(s.atlas->AddFontDefault(&cfg));
  } else {
    BuildRanges(s);
    for (float size : kBakeSizes) {
      ImFontConfig cfg;
      // The three sizes and later rebuilds share the same file bytes, so the atlas must not free
      // them.
      cfg.FontDataOwnedByAtlas = false;
      cfg.FontNo = s.faceIndex;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      s.fonts.push_back(s.atlas->AddFontFromMemoryTTF(s.data.data(), static_cast<int>(s.data.size()), size, &cfg,
                                                      s.ranges.data()));
    }
  }
  s.atlas->Build();
}

void AddText(FontState& s, const char* text) {
  const char* p = text;
  const char* end = text + std::char_traits<char>::length(text);
  while (p < end) {
    unsigned c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    if (n <= 0) break;
    p += n;
    // Characters the font lacks are passed over here, so they never take up a range.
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
  // An override that cannot be read leads to the built-in font; the fontconfig search is not tried
  // in its place.
  if (!fontFileOverride.empty()) {
    found = ScanFile(s, fontFileOverride);
    if (!found) Log::Warning("UI font: cannot read \"" + fontFileOverride + "\"");
  } else {
    found = FindFont(s);
  }
  if (found && !ReadFile(s.file, s.data)) {
    Log::Warning("UI font: cannot read \"" + s.file + "\"");
    found = false;
  }
  s.fallback = !found;
  if (s.fallback) {
    // The charset may already be set when the font was found but its file could not be read, so it
    // is released here.
    if (s.charset) FcCharSetDestroy(s.charset);
    s.charset = nullptr;
    s.file.clear();
    Log::Warning("UI font: no CJK-capable font found (install fonts-wqy-microhei); using the built-in font");
  } else {
    Log::Info("UI font: " + s.file);
  }
  // Printable ASCII goes in without a coverage check. The built-in font has it as well.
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
  FontState& s = F();
  // The charset has to go before FcFini, and assigning a fresh state does not free it because it
  // is a raw pointer.
  if (s.charset) FcCharSetDestroy(s.charset);
  s = FontState();
  // Everything taken from fontconfig is released above, so its caches can go too (the next Init
  // starts it again).
  if (fontconfigUp) {
    FcFini();
    fontconfigUp = false;
  }
}

bool UIFont::initialized() { return F().initialized; }
bool UIFont::usingFallback() { return F().fallback; }
const std::string& UIFont::fontFile() { return F().file; }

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
    // Remembering unavailable characters matters because texts are requested again and again: a
    // missing glyph is looked up once and never causes a rebuild.
    if (c < 0x20 || s.have.count(c) || s.pending.count(c) || s.unavailable.count(c)) continue;
    if (Covers(s, c))
      s.pending.insert(c);
    else
      s.unavailable.insert(c);
  }
}

bool UIFont::RebuildIfNeeded() {
  FontState& s = F();
  // With nothing pending the atlas stays as it is, which spares the caller a bake and a texture
  // upload.
  if (!s.initialized || s.pending.empty()) return false;
  s.have.insert(s.pending.begin(), s.pending.end());
  s.pending.clear();
  Bake(s);
  return true;
}

ImFont* UIFont::Pick(float pixelSize) {
  FontState& s = F();
  if (s.fonts.empty()) return nullptr;
  for (ImFont* f : s.fonts)
    if (f->FontSize >= pixelSize * 0.9f) return f;
  return s.fonts.back();
}

ImFontAtlas* UIFont::atlas() { return F().atlas.get(); }

bool UIFont::HasGlyph(unsigned codepoint) {
  FontState& s = F();
  if (s.fonts.empty()) return false;
  // Looking in the first font is enough, since the sizes are baked from the same ranges.
  return s.fonts.front()->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

}  // namespace engine
