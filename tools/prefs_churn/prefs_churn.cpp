// prefs_churn DIR [--read]: writes the stored preferences in DIR over and over until killed, for
// the kill -9 check (tools/prefs_kill.sh). Each write holds "count" (the write's number, going on
// from the value the file held at start) and a block of filler so a write takes a little while.
// With --read it only reads the store (as a game start does), prints the count and exits.
#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

int main(int argc, char** argv) {
  const bool readOnly = argc == 3 && std::string(argv[2]) == "--read";
  if (argc != 2 && !readOnly) {
    std::fprintf(stderr, "usage: prefs_churn DIR [--read]\n");
    return 2;
  }
  engine::Log::SetQuiet(true);
  engine::Prefs::SetFolder(argv[1]);
  int count = engine::Prefs::GetInt("count", 0);
  std::printf("started at %d\n", count);
  std::fflush(stdout);
  if (readOnly) return 0;
  const std::string filler(4096, 'x');
  for (;;) {
    ++count;
    engine::Prefs::SetInt("count", count);
    engine::Prefs::SetString("filler", filler + std::to_string(count));
    engine::Prefs::Flush();
  }
}
