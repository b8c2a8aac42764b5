// The one main() of swiftblade_bench; each bench/*.cpp file registers its own benchmarks.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"

int main(int argc, char** argv) {
  engine::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
