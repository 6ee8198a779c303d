#pragma once

// A console reporter that also remembers each run's time per iteration, so
// that a benchmark program can print "ours / reference" ratios after its runs:
//
//   RatioReporter reporter(RatioReporter::kCpuTime);
//   RunBenchmarks(argc, argv, reporter);
//   std::printf("%.2f\n", reporter.Ratio("Find/String", "Find/std::string"));
//
// With medians, only the median aggregate of repeated runs is kept, under the
// run's function name (repetitions steady the figure on a shared machine).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kw::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum Clock { kRealTime, kCpuTime };
  enum Kept { kEveryRun, kMedians };

  explicit RatioReporter(Clock clock, Kept kept = kEveryRun) : clock_(clock), kept_(kept) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double time = clock_ == kRealTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (kept_ == kEveryRun) {
        times_[run.benchmark_name()] = time;
      } else if (run.aggregate_name == "median") {
        times_[run.run_name.function_name] = time;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The remembered time of the named run; 0 when it did not run.
  double TimeOf(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0.0 : found->second;
  }

  // The median of the named run's repetitions when it was repeated
  // (--benchmark_repetitions), else its time as TimeOf gives it.
  double MedianOrTimeOf(const std::string& name) const {
    const double median = TimeOf(name + "_median");
    return median > 0 ? median : TimeOf(name);
  }

  // ours / reference; 0 when either did not run (a filter left it out).
  double Ratio(const std::string& ours, const std::string& reference) const {
    const double oursTime = TimeOf(ours);
    const double referenceTime = TimeOf(reference);
    return oursTime > 0 && referenceTime > 0 ? oursTime / referenceTime : 0.0;
  }

 private:
  Clock clock_;
  Kept kept_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks (after the command-line flags) through reporter.
inline void RunBenchmarks(int& argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace kw::bench
