// tools/contact_sheet.py: one PNG with a labelled row per level, its start and a moment of its
// recorded run side by side, each a real picture of the level.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/run_game.h"

namespace {

TEST(ContactSheet, OneLabelledRowOfTwoPicturesPerLevel) {
  const std::string out = ::testing::TempDir() + "/sb_contact_sheet.png";
  std::filesystem::remove(out);
  testsupport::GameRun r = testsupport::RunProgram(
      "/usr/bin/env", {"python3", std::string(SB_SOURCE_DIR) + "/tools/contact_sheet.py", "--bin", SB_BIN, "--data",
                       SB_DATA_DIR, "--levels", "Level0,Level3", "--out", out},
      true);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(out.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << out;
  // Two 640x360 pictures a row with 8-pixel gaps, under a 40-pixel label strip.
  EXPECT_EQ(w, 8 + 2 * (640 + 8));
  EXPECT_EQ(h, 8 + 2 * (40 + 360 + 8));
  auto luma = [&](int x, int y) {
    const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  };
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const int top = 8 + row * (40 + 360 + 8);
    int lit = 0;  // the label's letters on the dark strip
    for (int y = top; y < top + 40; ++y)
      for (int x = 8; x < 400; ++x) lit += luma(x, y) > 200;
    EXPECT_GT(lit, 100) << "a label";
    for (int tile = 0; tile < 2; ++tile) {
      const int x0 = 8 + tile * (640 + 8), y0 = top + 40;
      double lo = 255, hi = 0;
      for (int y = y0; y < y0 + 360; y += 7)
        for (int x = x0; x < x0 + 640; x += 7) {
          lo = std::min(lo, luma(x, y));
          hi = std::max(hi, luma(x, y));
        }
      EXPECT_GT(hi - lo, 60) << "a picture in tile " << tile;
    }
  }
  stbi_image_free(px);
  std::filesystem::remove(out);
}

}  // namespace
