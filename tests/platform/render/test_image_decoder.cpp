// Image files decoded into pixels, and headers that declare more than the game will allocate.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/texture.h"

using namespace engine;

namespace {

void Append(void* ctx, void* data, int size) {
  auto* v = static_cast<std::vector<unsigned char>*>(ctx);
  v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

std::vector<unsigned char> Png(int w, int h, const std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> out;
  stbi_write_png_to_func(Append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

std::vector<unsigned char> Bmp(int w, int h, const std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> out;
  stbi_write_bmp_to_func(Append, &out, w, h, 4, rgba.data());
  return out;
}

void PutBe32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void PutLe32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(ImageDecoder, DecodesPixelsTopRowFirst) {
  const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 128};
  const auto png = Png(2, 2, rgba);
  int w = 0, h = 0;
  std::vector<unsigned char> out;
  std::string error;
  ASSERT_TRUE(DecodeImageBytes(png.data(), png.size(), "tiny.png", w, h, out, error)) << error;
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(out, rgba);
}

TEST(ImageDecoder, OversizedOrBrokenHeadersAreRefusedBeforeDecoding) {
  const std::vector<unsigned char> pixels(4 * 4 * 4, 200);
  const auto png = Png(4, 4, pixels), bmp = Bmp(4, 4, pixels);
  struct Case {
    const char* name;
    bool isBmp;
    uint32_t width, height;  // written over the header's own (0: the bytes are cut instead)
    const char* reason;
  };
  // A BMP that declares 65,000 x 7,680 would otherwise be allocated whole (2 GB) before its
  // missing rows are noticed.
  const Case cases[] = {
      {"2 GB declared", true, 65000, 7680, "65000 x 7680 pixels is too large"},
      {"one side too long", true, 8193, 1, "8193 x 1"},
      {"within the sides, over the pixel budget", false, 8192, 8192, "8192 x 8192"},
      {"within the budget, more than the file holds", true, 4000, 4000, "more than its 186 bytes can hold"},
      {"cut inside the header", false, 0, 0, "cannot read image \"case\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = c.isBmp ? bmp : png;
    if (!c.width) {
      bytes.resize(20);
    } else if (c.isBmp) {
      PutLe32(bytes, 18, c.width);  // BITMAPINFOHEADER width and height
      PutLe32(bytes, 22, c.height);
    } else {
      PutBe32(bytes, 16, c.width);  // IHDR width and height
      PutBe32(bytes, 20, c.height);
    }
    int w = 0, h = 0;
    std::vector<unsigned char> out;
    std::string error;
    EXPECT_FALSE(DecodeImageBytes(bytes.data(), bytes.size(), "case", w, h, out, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(error.ends_with(": ")) << "a reason is given: " << error;
    EXPECT_TRUE(out.empty());
  }
  int w = 0, h = 0;
  std::vector<unsigned char> out;
  std::string error;
  EXPECT_FALSE(DecodeImageBytes(nullptr, 0, "empty.png", w, h, out, error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

TEST(ImageDecoder, AJpegHuffmanTableWithTooManySymbolsIsRefused) {
  // Found by fuzzing: a table whose counts add up to more than 256 symbols, which the JPEG reader
  // would write past its table.
  std::ifstream in(std::string(SB_DATA_DIR) + "/../tests/fuzz/crashes/image/jpeg-huffman-overflow", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  int w = 0, h = 0;
  std::vector<unsigned char> out;
  std::string error;
  EXPECT_FALSE(DecodeImageBytes(bytes.data(), bytes.size(), "bad.jpg", w, h, out, error));
  EXPECT_NE(error.find("Huffman"), std::string::npos) << error;

  // The seed JPEG the fuzzing started from still decodes.
  std::ifstream good(std::string(SB_DATA_DIR) + "/../tests/fuzz/corpus/image/small.jpg", std::ios::binary);
  const std::vector<unsigned char> jpg((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(DecodeImageBytes(jpg.data(), jpg.size(), "small.jpg", w, h, out, error)) << error;
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 5);
}

}  // namespace

// Damaged copies of a sound picture: every refusal names a reason, also where the decoder itself
// leaves none (a few thousand copies with three bytes changed each hold such cases).
TEST(ImageDecoder, EveryRefusalOfADamagedPictureNamesAReason) {
  const std::vector<unsigned char> pixels(16 * 16 * 4, 90);
  const auto png = Png(16, 16, pixels);
  unsigned seed = 7;
  int refused = 0;
  for (int k = 0; k < 3000; ++k) {
    std::vector<unsigned char> b = png;
    for (int j = 0; j < 3; ++j) {
      seed = seed * 1103515245u + 12345u;
      b[(seed >> 8) % b.size()] = static_cast<unsigned char>(seed >> 3);
    }
    int w = 0, h = 0;
    std::vector<unsigned char> out;
    std::string error;
    if (DecodeImageBytes(b.data(), b.size(), "p", w, h, out, error)) continue;
    ++refused;
    EXPECT_FALSE(error.ends_with(": ")) << "copy " << k << ": " << error;
  }
  EXPECT_GT(refused, 100);
}
