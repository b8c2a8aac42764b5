// The UI font on the desktop: found and measured through fontconfig.
#include <fontconfig/fontconfig.h>

#include "platform/ui/font_source.h"

namespace engine {
namespace {

// Set once fontconfig has been initialised, so ReleaseFontSource frees its configuration and caches.
bool fontconfigUp = false;

bool StartFontconfig() {
  if (!FcInit()) return false;
  fontconfigUp = true;
  return true;
}

class FcCoverage : public FontCoverage {
 public:
  explicit FcCoverage(FcCharSet* owned) : set_(owned) {}
  ~FcCoverage() override { FcCharSetDestroy(set_); }
  bool Has(unsigned cp) const override { return FcCharSetHasChar(set_, cp); }

 private:
  FcCharSet* set_;
};

}  // namespace

// Asks fontconfig for a font covering the sample CJK text; fills file, index and coverage.
bool FindUIFont(const std::vector<std::string>& families, FontChoice& out) {
  if (!StartFontconfig()) return false;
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
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetIsSubset(need, cs)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.file = reinterpret_cast<const char*>(file);
        out.faceIndex = index;
        out.coverage = std::make_unique<FcCoverage>(FcCharSetCopy(cs));
        ok = true;
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(need);
    FcPatternDestroy(pat);
    return ok;
  };
  for (const std::string& family : families) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (tryPattern(pat)) return true;
  }
  // Any font with the glyphs.
  return tryPattern(FcPatternCreate());
}

// Coverage of an explicitly named file, read through fontconfig's scanner.
bool ScanFontFile(const std::string& path, FontChoice& out) {
  if (!StartFontconfig()) return false;
  int count = 0;
  FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!pat) return false;
  FcCharSet* fileCs = nullptr;
  bool ok = FcPatternGetCharSet(pat, FC_CHARSET, 0, &fileCs) == FcResultMatch;
  if (ok) {
    out.file = path;
    out.faceIndex = 0;
    out.coverage = std::make_unique<FcCoverage>(FcCharSetCopy(fileCs));
  }
  FcPatternDestroy(pat);
  return ok;
}

void ReleaseFontSource() {
  if (!fontconfigUp) return;
  FcFini();
  fontconfigUp = false;
}

}  // namespace engine
