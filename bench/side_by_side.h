#pragma once
// Two pieces of work measured side by side in one run, for the benchmarks whose goal is a ratio:
// rounds of a block of calls of one, then a block of the other, each block timed by the wall
// clock, so a busy machine slows both alike. The counters are each side's median time per call
// (microseconds), the median of the rounds' ratios, the goal and whether it is met (1 or 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Seconds per call over `calls` calls.
template <class F>
double TimeBlock(F& f, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Sides {
  std::vector<double> a, b;  // seconds per call, one entry a round
};

inline void ReportRatio(benchmark::State& state, const Sides& s, const std::string& aName, const std::string& bName,
                        double goal) {
  std::vector<double> ratios;
  for (size_t i = 0; i < s.a.size() && i < s.b.size(); ++i)
    if (s.b[i] > 0) ratios.push_back(s.a[i] / s.b[i]);
  const double ratio = Median(ratios);
  state.counters[aName + "_us"] = Median(s.a) * 1e6;
  state.counters[bName + "_us"] = Median(s.b) * 1e6;
  state.counters["ratio"] = ratio;
  state.counters["goal"] = goal;
  state.counters["met"] = ratio <= goal ? 1.0 : 0.0;
}

// `rounds` rounds of `calls` calls of `a`, then `calls` calls of `b`.
template <class A, class B>
Sides Alternate(int rounds, int calls, A&& a, B&& b) {
  Sides s;
  for (int r = 0; r < rounds; ++r) {
    s.a.push_back(TimeBlock(a, calls));
    s.b.push_back(TimeBlock(b, calls));
  }
  return s;
}

}  // namespace bench
