// Scripted-input runs of the shipped Level0 through the game's executable.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct RunResult {
  int exitCode = -1;
  std::string out;
};

// Runs the executable directly (no shell) and collects its standard output.
RunResult RunGame(const std::vector<std::string>& args) {
  RunResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    std::string bin = SB_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Printed {
  bool exists = false;
  float x = 0, y = 0, z = 0;
};

Printed RunLevel0(const std::string& script, int frames) {
  const std::string prefs = ::testing::TempDir() + "/sb_level0_prefs";
  RunResult r = RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", prefs, "--scene", "Level0", "--frames",
                         std::to_string(frames), "--input", std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script,
                         "--print", "Player"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  Printed p;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("path", "") != "Player") continue;
    p.exists = j.value("exists", true) && j.contains("position");
    if (p.exists) {
      p.x = j["position"][0];
      p.y = j["position"][1];
      p.z = j["position"][2];
    }
  }
  return p;
}

TEST(Level0RunTest, HoldingForwardForThreeSecondsRunsDownTheStraight) {
  const Printed standing = RunLevel0("run_forward.txt", 180);
  ASSERT_TRUE(standing.exists);
  EXPECT_GT(standing.z, 15.0f);
  EXPECT_NEAR(standing.x, 0.0f, 0.5f) << "straight ahead";
  EXPECT_GT(standing.y, 1.0f) << "not through the floor";
  EXPECT_LT(standing.y, 2.5f);

  const Printed crouched = RunLevel0("run_forward_crouched.txt", 180);
  ASSERT_TRUE(crouched.exists);
  EXPECT_GT(crouched.y, 0.5f) << "not through the floor";
  EXPECT_LT(crouched.z, standing.z * 0.25f) << "a crouch from standing still only slides";
}

}  // namespace
