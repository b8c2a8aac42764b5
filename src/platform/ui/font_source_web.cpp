// The UI font in the browser: the file the web build puts into its data folder (fonts/ui.ttf:
// Debian's WenQuanYi Micro Hei cut down at build time to the characters of the game's texts,
// scripts/web/font_subset.py), measured with stb_truetype.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <fstream>
#include <iterator>

#include "platform/core/application.h"
#include "platform/ui/font_source.h"

namespace engine {
namespace {

class TrueTypeCoverage : public FontCoverage {
 public:
  explicit TrueTypeCoverage(std::vector<unsigned char> data) : data_(std::move(data)) {}
  bool Init(int face) {
    const int offset = stbtt_GetFontOffsetForIndex(data_.data(), face);
    return offset >= 0 && stbtt_InitFont(&info_, data_.data(), offset) != 0;
  }
  bool Has(unsigned cp) const override {
    return stbtt_FindGlyphIndex(&info_, static_cast<int>(cp)) != 0;
  }
  const std::vector<unsigned char>* bytes() const override { return &data_; }

 private:
  std::vector<unsigned char> data_;  // stb_truetype reads from these
  stbtt_fontinfo info_{};
};

}  // namespace

bool ScanFontFile(const std::string& path, FontChoice& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamsize size = in.tellg();
  if (size < 12) return false;
  std::vector<unsigned char> data(static_cast<size_t>(size));  // read at its size: no growing buffer
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) return false;
  auto coverage = std::make_unique<TrueTypeCoverage>(std::move(data));
  if (!coverage->Init(0)) return false;
  out.file = path;
  out.faceIndex = 0;
  out.coverage = std::move(coverage);
  return true;
}

bool FindUIFont(const std::vector<std::string>&, FontChoice& out) {
  FontChoice found;
  if (!ScanFontFile(Application::dataPath() + "/fonts/ui.ttf", found)) return false;
  for (unsigned cp : {0x7A7Au, 0x5251u, 0x8DF3u})  // 空 剑 跳
    if (!found.coverage->Has(cp)) return false;
  out = std::move(found);
  return true;
}

void ReleaseFontSource() {}  // nothing is cached beyond the coverages

}  // namespace engine
