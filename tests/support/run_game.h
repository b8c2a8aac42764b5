#pragma once
// Runs the game's executable from a test, directly (no shell), and collects what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct GameRun {
  int exitCode = -1;
  std::string out;                      // standard output (and standard error when asked)
  std::vector<nlohmann::json> printed;  // the JSON lines among it (one per --print)
};

// Runs `program` with `args`, directly (no shell).
inline GameRun RunProgram(const std::string& program, const std::vector<std::string>& args, bool withStderr = false) {
  GameRun r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    if (withStderr) dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::string bin = program;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{bin.data()};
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
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '{') r.printed.push_back(nlohmann::json::parse(line, nullptr, false));
  return r;
}

// Runs the game's executable.
inline GameRun RunGame(const std::vector<std::string>& args, bool withStderr = false) {
  return RunProgram(SB_BIN, args, withStderr);
}

}  // namespace testsupport
