// Times a benchmark's body and reports it against an anchor measured earlier in the
// same run, so a ratio never compares two machines' or two loads' times.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace anchor_ratio {

inline std::map<std::string, double>& Anchors() {
  static std::map<std::string, double> m;
  return m;
}

// Runs the body for every iteration; the wall time of one iteration in ns.
template <typename Body>
double NsPerIteration(benchmark::State& state, Body body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  return state.iterations() ? ns / double(state.iterations()) : 0;
}

inline void SetAnchor(const std::string& key, double ns) { Anchors()[key] = ns; }

// counter = our time over the anchor's (the goals' form: 1.25 means 25 % slower),
// or nothing when the anchor did not run first.
inline void ReportTimes(benchmark::State& state, const std::string& counter, const std::string& key, double ns) {
  const auto it = Anchors().find(key);
  if (it != Anchors().end() && it->second > 0) state.counters[counter] = ns / it->second;
}

}  // namespace anchor_ratio
