// Times a benchmark's body and reports it against an anchor measured earlier in the
// same run, so a ratio never compares two machines' or two loads' times.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <string>

namespace anchor_ratio {

inline std::map<std::string, double>& Anchors() {
  static std::map<std::string, double> m;
  return m;
}

// This thread's processor time in ns: on a shared machine the wall clock also counts
// the time other processes had the core, which skews a ratio by the load.
inline double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Runs the body for every iteration; the processor time of one iteration in ns.
template <typename Body>
double NsPerIteration(benchmark::State& state, Body body) {
  const double t0 = ThreadNs();
  for (auto _ : state) body();
  const double ns = ThreadNs() - t0;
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
