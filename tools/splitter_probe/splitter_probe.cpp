// splitter_probe: reads the running game's splitter record from outside the game, the way a
// speedrun timing tool (an auto splitter) does. It scans the game's writable memory for the
// record's 64-bit marker, then samples the record and prints one JSON line per change:
//
//   splitter_probe [--interval MS] [--timeout SECONDS] [--until-beaten] PID
//   splitter_probe [--interval MS] [--timeout SECONDS] [--until-beaten] --run PROGRAM [ARGS...]
//
// With --run it starts the game itself (so it may read the game's memory wherever the system only
// lets a process read its own children) and stops it when done. The record's layout is in
// docs/save-and-splitter.md. This program is not part of the game and shares no code with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kMarker = 0x1337133713371337ull;

#pragma pack(push, 1)
struct Record {  // as laid out in the game's memory, little-endian
  int64_t magicNumber;
  double inGameTime;
  int32_t isLoading;
  int32_t levelID;
  int32_t levelBeaten;
};
#pragma pack(pop)
static_assert(sizeof(Record) == 28);

struct Region {
  uint64_t begin, end;
};

// Writable regions of the process (the record is a writable global of the game).
std::vector<Region> WritableRegions(pid_t pid) {
  std::vector<Region> out;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range, perms;
    in >> range >> perms;
    if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
    if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
    const size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    out.push_back({std::strtoull(range.substr(0, dash).c_str(), nullptr, 16),
                   std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16)});
  }
  return out;
}

// Every 8-aligned address holding the marker.
std::vector<uint64_t> FindMarkers(int mem, pid_t pid) {
  std::vector<uint64_t> hits;
  std::vector<unsigned char> buf(1 << 20);
  for (const Region& r : WritableRegions(pid)) {
    for (uint64_t at = r.begin; at < r.end; at += buf.size()) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), r.end - at));
      const ssize_t got = pread(mem, buf.data(), want, static_cast<off_t>(at));
      if (got <= 0) break;
      for (size_t i = 0; i + 8 <= static_cast<size_t>(got); i += 8) {
        uint64_t v;
        std::memcpy(&v, buf.data() + i, 8);
        if (v == kMarker) hits.push_back(at + i);
      }
    }
  }
  return hits;
}

double Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

bool Alive(pid_t pid, bool child) {
  if (child) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
  }
  return kill(pid, 0) == 0 || errno == EPERM;
}

int Usage() {
  std::fprintf(stderr,
               "usage: splitter_probe [--interval MS] [--timeout SECONDS] [--until-beaten] PID\n"
               "       splitter_probe [--interval MS] [--timeout SECONDS] [--until-beaten] --run PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double intervalMs = 2.0, timeout = 60.0;
  bool untilBeaten = false;
  pid_t pid = 0;
  bool child = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--interval" && i + 1 < argc) {
      intervalMs = std::atof(argv[++i]);
    } else if (a == "--timeout" && i + 1 < argc) {
      timeout = std::atof(argv[++i]);
    } else if (a == "--until-beaten") {
      untilBeaten = true;
    } else if (a == "--run") {
      ++i;
      break;
    } else if (a[0] != '-') {
      pid = static_cast<pid_t>(std::atoi(a.c_str()));
      break;
    } else {
      return Usage();
    }
  }
  if (pid == 0) {
    if (i >= argc) return Usage();
    // A close-on-exec pipe tells when the child has become the game: scanning earlier would read
    // a copy of this program.
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) return 1;
    pid = fork();
    if (pid == 0) {
      close(gate[0]);
      execvp(argv[i], argv + i);
      const int err = errno;
      (void)!write(gate[1], &err, sizeof err);
      _exit(127);
    }
    close(gate[1]);
    int err = 0;
    if (read(gate[0], &err, sizeof err) > 0) {
      std::fprintf(stderr, "splitter_probe: cannot run %s: %s\n", argv[i], std::strerror(err));
      return 1;
    }
    close(gate[0]);
    child = true;
  }

  const std::string memPath = "/proc/" + std::to_string(pid) + "/mem";
  const int mem = open(memPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) {
    std::fprintf(stderr, "splitter_probe: cannot read %s: %s\n", memPath.c_str(), std::strerror(errno));
    if (child) kill(pid, SIGKILL);
    return 1;
  }

  // The record is in the game's data from its start; a scan right after exec may still race the
  // loader mapping it, so scan a few times.
  std::vector<uint64_t> hits;
  for (int tries = 0; tries < 200 && hits.empty() && Alive(pid, child); ++tries) {
    hits = FindMarkers(mem, pid);
    if (hits.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("{\"event\":\"found\",\"records\":%zu", hits.size());
  if (!hits.empty()) std::printf(",\"address\":\"0x%" PRIx64 "\"", hits.front());
  std::printf("}\n");
  std::fflush(stdout);
  int status = hits.size() == 1 ? 0 : 3;

  const char* reason = "exited";
  if (status == 0) {
    Record last{};
    bool first = true, beaten = false;
    const double start = Now();
    while (true) {
      Record r{};
      if (pread(mem, &r, sizeof r, static_cast<off_t>(hits.front())) != static_cast<ssize_t>(sizeof r)) break;
      if (first || std::memcmp(&r, &last, sizeof r) != 0) {
        std::printf("{\"t\":%.4f,\"inGameTime\":%.6f,\"isLoading\":%d,\"levelID\":%d,\"levelBeaten\":%d}\n", Now() - start,
                    r.inGameTime, r.isLoading, r.levelID, r.levelBeaten);
        std::fflush(stdout);
        last = r;
        first = false;
      }
      if (r.levelBeaten == 1 && untilBeaten) {
        beaten = true;
        reason = "beaten";
        break;
      }
      if (!Alive(pid, child)) break;
      if (Now() - start > timeout) {
        reason = "timeout";
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(intervalMs * 1000.0)));
    }
    if (untilBeaten && !beaten) status = 4;
  }
  std::printf("{\"event\":\"end\",\"reason\":\"%s\"}\n", reason);
  close(mem);
  if (child) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return status;
}
