// The executable's window, screenshot and stats options (run as a child process).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Starts the built executable through the shell and judges it from outside, by its exit status,
// its printed text and the PNG it writes. RunGame supplies the first two and TempPng chooses where
// the picture goes. Inspect reduces that picture to a colour count and a brightness range, enough
// to tell a drawn level from a blank frame.
struct GameRun {
  int status;
  std::string output;
};

// The env text must be NAME=value assignments, as it stands in front of the quoted binary. Error
// output is merged into the captured text. A status of -1 means that popen failed or the shell did
// not exit normally.
GameRun RunGame(const std::string& env, const std::string& args) {
  const std::string cmd = env + " '" SB_BIN "' " + args + " 2>&1";
  GameRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// The process id keeps test processes running side by side from overwriting each other's picture.
std::string TempPng(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("swiftblade_") + name + "_" +
                                                     std::to_string(::getpid()) + ".png"))
      .string();
}

// Distinct colours and the spread of brightness of a PNG.
void Inspect(const std::string& file, size_t& colours, double& lumaRange) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  // A failed ASSERT leaves only this helper; the caller's zero values then fail its own checks.
  ASSERT_TRUE(px) << "no PNG at " << file;
  std::set<unsigned> seen;
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = px + i * 4;
    // Packs the colour into one number, so {255, 128, 0} becomes 0xFF8000. Alpha is left out.
    seen.insert(p[0] << 16 | p[1] << 8 | p[2]);
    const double l = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    lo = std::min(lo, l);
    hi = std::max(hi, l);
  }
  stbi_image_free(px);
  colours = seen.size();
  lumaRange = hi - lo;
}

TEST(RenderApp, ScreenshotOfLevel0ShowsTheLevel) {
  const std::string shot = TempPng("level0");
  GameRun r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                  "--scene Level0 --frames 5 --size 320x180 --screenshot '" + shot + "' --stats");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("render: draw calls"), std::string::npos) << r.output;
  size_t colours = 0;
  double range = 0;
  Inspect(shot, colours, range);
  EXPECT_GT(colours, 200u);
  EXPECT_GT(range, 80.0);
  std::filesystem::remove(shot);
}

TEST(RenderApp, HeadlessScreenshotDrawsTheLastFrame) {
  const std::string shot = TempPng("headless");
  GameRun r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                  "--headless --scene Level0 --frames 3 --size 200x120 --screenshot '" + shot + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  size_t colours = 0;
  double range = 0;
  Inspect(shot, colours, range);
  EXPECT_GT(colours, 100u);
  std::filesystem::remove(shot);
}

TEST(RenderApp, NoGlContextIsAClearErrorAndAFailure) {
  GameRun r = RunGame("SDL_VIDEODRIVER=no_such_driver ALSOFT_DRIVERS=null", "--scene Level0 --frames 1");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("no OpenGL 3.3 context"), std::string::npos) << r.output;
}

TEST(RenderApp, BadSizeIsRejected) {
  GameRun r = RunGame("SDL_VIDEODRIVER=offscreen", "--headless --frames 1 --size 12by4");
  EXPECT_EQ(r.status, 2) << r.output;
}

}  // namespace
