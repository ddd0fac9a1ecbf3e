// A body's cost beside a reference's, both measured in one loop: the reference and
// the work run in turn (A, B, A, B ...) on this thread's processor time, and the
// ratio is the median of the pairs' own ratios. A load that comes and goes then
// falls on both halves of a pair alike, and the pairs that a preemption or a cache
// refill spoiled fall outside the median. Each program also leaves its rows of the
// run's closing table (figure, value, anchor, ratio, goal, met) for scripts/bench.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace anchor_ratio {

// This thread's processor time in ns: on a shared machine the wall clock also
// counts the time other processes had the core.
inline double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Every thread of the process: for work that hands part of itself to helper
// threads (a renderer's), which this thread's time would not see.
inline double ProcessNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The value a share `q` of the values lies below, between neighbours where it falls between.
inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const std::size_t lo = std::size_t(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

inline double Median(std::vector<double> v) { return Quantile(std::move(v), 0.5); }

struct Pairs {
  double anchorNs = 0;       // the reference's median, one call
  double workNs = 0;         // the work's median, one call
  double ratio = 0;          // the median of work over reference, pair by pair
  double low = 0, high = 0;  // the quartiles of those ratios: the spread a run saw
  int reps = 1;              // calls of each side in one half of a pair
};

// Each benchmark iteration is one pair. A half repeats its body until the smaller
// side takes about `halfNs`, so the clock's own cost (a system call) stays far below
// what it measures; both halves repeat the same number of times.
template <typename Ref, typename Work>
Pairs Alternate(benchmark::State& state, Ref&& ref, Work&& work, double (*clock)() = ThreadNs, double halfNs = 20000) {
  Pairs p;
  ref(), work();  // warm both
  const double t0 = clock();
  ref();
  const double t1 = clock();
  work();
  const double t2 = clock();
  const double smaller = std::max(1.0, std::min(t1 - t0, t2 - t1));
  p.reps = int(std::clamp(std::ceil(halfNs / smaller), 1.0, 65536.0));
  std::vector<double> refs, works, ratios;
  for (auto _ : state) {
    const double a = clock();
    for (int i = 0; i < p.reps; ++i) ref();
    const double b = clock();
    for (int i = 0; i < p.reps; ++i) work();
    const double c = clock();
    refs.push_back((b - a) / p.reps);
    works.push_back((c - b) / p.reps);
    if (b > a) ratios.push_back((c - b) / (b - a));
  }
  p.anchorNs = Median(refs);
  p.workNs = Median(works);
  p.ratio = Median(ratios);
  p.low = Quantile(ratios, 0.25);
  p.high = Quantile(ratios, 0.75);
  state.counters["ns"] = p.workNs;
  state.counters["anchor_ns"] = p.anchorNs;
  state.counters["pairs"] = double(state.iterations());
  return p;
}

// The closing table: one row a figure. Google Benchmark runs a case more than once
// while it sizes the run, so a later row of the same figure replaces the earlier.
struct Row {
  std::string figure, value, anchor, ratio, goal, met;
};

class Table {
 public:
  void Add(Row row) {
    for (Row& r : rows_)
      if (r.figure == row.figure) {
        r = std::move(row);
        return;
      }
    rows_.push_back(std::move(row));
  }
  // Appended at exit to the file that TRX_BENCH_TABLE names, tab-separated.
  ~Table() {
    const char* path = std::getenv("TRX_BENCH_TABLE");
    if (!path || !*path || rows_.empty()) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    for (const Row& r : rows_)
      std::fprintf(f, "%s\t%s\t%s\t%s\t%s\t%s\n", r.figure.c_str(), r.value.c_str(), r.anchor.c_str(), r.ratio.c_str(),
                   r.goal.c_str(), r.met.c_str());
    std::fclose(f);
  }

 private:
  std::vector<Row> rows_;
};

inline Table& Rows() {
  static Table t;
  return t;
}

inline void AddRow(Row row) { Rows().Add(std::move(row)); }

inline std::string Format(const char* format, double v) {
  char s[64];
  std::snprintf(s, sizeof s, format, v);
  return s;
}

// A time in the unit that keeps three figures readable.
inline std::string Time(double ns) {
  if (ns < 1e3) return Format("%.0f ns", ns);
  if (ns < 1e6) return Format("%.1f us", ns / 1e3);
  if (ns < 1e9) return Format("%.1f ms", ns / 1e6);
  return Format("%.2f s", ns / 1e9);
}

inline std::string Times(double ratio) { return Format("%.2fx", ratio); }
// The median with its quartiles.
inline std::string Spread(const Pairs& p) {
  return Times(p.ratio) + " (" + Format("%.2f", p.low) + "-" + Format("%.2f", p.high) + ")";
}
inline std::string Met(bool met) { return met ? "met" : "NOT MET"; }

// The usual row: the work against its anchor, and at most `goal` times it.
inline void AddRatioRow(const std::string& figure, const std::string& anchor, const Pairs& p, double goal = 0) {
  AddRow({figure, Time(p.workNs), anchor + " " + Time(p.anchorNs), Spread(p), goal > 0 ? "<= " + Times(goal) : "-",
          goal > 0 ? Met(p.ratio <= goal) : "-"});
}

// A frame's work: beside its anchor, and as a share of the 60 Hz frame it must fit
// in, held to `goalNs` when one is given.
constexpr double kFrameNs = 1e9 / 60;
inline void AddFrameRows(const std::string& figure, const std::string& anchor, const Pairs& p, double goalNs = 0) {
  AddRatioRow(figure, anchor, p);
  AddRow({figure + ", share of a frame", Time(p.workNs), "frame " + Time(kFrameNs),
          Format("%.1f %%", 100 * p.workNs / kFrameNs), goalNs > 0 ? "< " + Time(goalNs) : "-",
          goalNs > 0 ? Met(p.workNs < goalNs) : "-"});
}

// The frame's anchor: memcpy of its rows of 16-bit pixels, in a target as wide as the
// draw target, through the C library's own call.
class FrameCopy {
 public:
  FrameCopy(int w, int h) : w_(w), h_(h), src_(std::size_t(kPitch) * h, 0x1234), dst_(src_.size()) {}
  void operator()() {
    for (int y = 0; y < h_; ++y)
      memcpy_(dst_.data() + std::size_t(y) * kPitch, src_.data() + std::size_t(y) * kPitch, 2 * std::size_t(w_));
    benchmark::DoNotOptimize(dst_.data());
  }
  std::string Name() const { return "memcpy of " + std::to_string(w_) + "x" + std::to_string(h_); }

 private:
  static constexpr int kPitch = 1024;
  int w_, h_;
  std::vector<std::uint16_t> src_, dst_;
  void* (*volatile memcpy_)(void*, const void*, std::size_t) = std::memcpy;
};

}  // namespace anchor_ratio
