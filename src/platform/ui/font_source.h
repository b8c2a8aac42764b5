#pragma once
// Where the UI font comes from and which code points it has: fontconfig on the desktop
// (font_source_desktop.cpp); in the browser, which has no fontconfig, the font file bundled with
// the web build's data, read with stb_truetype (font_source_web.cpp).
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontCoverage {
 public:
  virtual ~FontCoverage() = default;
  virtual bool Has(unsigned codepoint) const = 0;
  // The font file's bytes when the coverage was read from them (stb_truetype in the browser):
  // the atlas bakes from these instead of reading the file again. Null when it holds none.
  virtual const std::vector<unsigned char>* bytes() const { return nullptr; }
};

struct FontChoice {
  std::string file;
  int faceIndex = 0;
  std::unique_ptr<FontCoverage> coverage;
};

// A font that covers CJK text, the first of `families` that does if any; false when none does.
bool FindUIFont(const std::vector<std::string>& families, FontChoice& out);
// The first face of a named font file and its coverage; false when it is no readable font.
bool ScanFontFile(const std::string& path, FontChoice& out);
// Once every coverage handed out is gone: lets the source free its caches (fontconfig's
// configuration on the desktop). The next Find or Scan starts it again.
void ReleaseFontSource();

}  // namespace engine
