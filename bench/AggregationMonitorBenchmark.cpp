// The aggregation monitor's work per observation against the population
// alone: one change report through HandleMessage plus a cycle's activation
// and ageing stages, against Population::Activate of the same fuzzified
// vector on an equal population. The reporting stage (a message to the
// system monitor, which writes the monitoring-log row) is measured on its own.
// Prints the ratio aggregation / population and the reporting cost.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "foundation/RandomGenerator.h"
#include "host/File.h"
#include "learning/Population.h"
#include "monitoring/AggregationMonitor.h"
#include "monitoring/SystemMonitor.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

class Home {
 public:
  Home() {
    path_ = std::filesystem::temp_directory_path() / ("kw-bench-aggregation-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    setenv("KESTRELWARD_HOME", path_.c_str(), 1);
  }
  ~Home() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  kw::String PathOf(const std::string& name) const { return kw::String((path_ / name).c_str()); }

 private:
  std::filesystem::path path_;
};

Home& TheHome() {
  static Home home;
  return home;
}

// Reaches the stages of a cycle.
class MeasuredMonitor : public kw::AggregationMonitor {
 public:
  using AggregationMonitor::AggregationMonitor;
  MeasuredMonitor* Clone() const override { return new MeasuredMonitor(*this); }
  using AggregationMonitor::ActivationStage;
  using AggregationMonitor::AgeingStage;
  using AggregationMonitor::HandleOutput;
};

kw::Message Report() {
  kw::Message report;
  report.Set(kw::String("From"), kw::String("Running Processes"));
  report.Set(kw::String("To"), kw::String("Aggregation"));
  report.Set(kw::String("ResidualStrength"), kw::String("0.99"));
  report.Set(kw::String("MonitorsToTest"), kw::String("Running Processes"));
  report.Set(kw::String("Body"), kw::String("/usr/sbin/sshd root * /usr/bin/bash alice"));
  return report;
}

struct Setup {
  Setup() {
    kw::InputStream input;
    input.SetDataSource(kw::File(TheHome().PathOf("population.kwl")));
    kw::OutputStream output;
    output.SetDataSource(kw::File(TheHome().PathOf("population.kwl")));
    monitor = std::make_unique<MeasuredMonitor>(kw::NewString("Aggregation"), kw::NewString("Community"),
                                                &input, &output);
    system.Add(monitor.get());
    held = const_cast<MeasuredMonitor*>(
        dynamic_cast<const MeasuredMonitor*>(system.FindMonitor(kw::String("Aggregation"))));
    // The same seed before each population is made: equal members.
    std::srand(7);
    held->DoJob();  // loads a fresh population
    std::srand(7);
    reference = std::make_unique<kw::Population>();
    // Every measured cycle rates the halved input plus one report: from an
    // input of one report, that is the input of two reports. The reference
    // rates that vector, so both populations learn alike.
    kw::Message report = Report();
    held->HandleMessage(report);
    held->HandleMessage(report);
    vector = held->GetInputVector();
    held->AgeingStage();
  }
  kw::SystemMonitor system;
  std::unique_ptr<MeasuredMonitor> monitor;
  MeasuredMonitor* held = nullptr;
  kw::Vector vector;
  std::unique_ptr<kw::Population> reference;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_Aggregation(benchmark::State& state) {
  MeasuredMonitor& monitor = *TheSetup().held;
  // A change report is not changed by its handling: one message serves all.
  kw::Message report = Report();
  for (auto _ : state) {
    monitor.HandleMessage(report);
    benchmark::DoNotOptimize(monitor.ActivationStage());
    monitor.AgeingStage();
  }
}
BENCHMARK(BM_Aggregation)->Unit(benchmark::kMicrosecond);

void BM_PopulationActivate(benchmark::State& state) {
  kw::Population& population = *TheSetup().reference;
  const kw::Vector& vector = TheSetup().vector;
  for (auto _ : state) benchmark::DoNotOptimize(population.Activate(vector));
}
BENCHMARK(BM_PopulationActivate)->Unit(benchmark::kMicrosecond);

void BM_Reporting(benchmark::State& state) {
  MeasuredMonitor& monitor = *TheSetup().held;
  for (auto _ : state) monitor.HandleOutput(0.5, false);
}
BENCHMARK(BM_Reporting)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  TheSetup();
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  const double ratio = reporter.Ratio("BM_Aggregation", "BM_PopulationActivate");
  if (ratio > 0) std::printf("Per observation: aggregation / population = %.2f\n", ratio);
  const double reporting = reporter.TimeOf("BM_Reporting");
  if (reporting > 0) std::printf("Reporting stage alone: %.1f us\n", reporting);
  return 0;
}
