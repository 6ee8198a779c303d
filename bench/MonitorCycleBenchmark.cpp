// One steady-state cycle of a baselined folder monitor over 10,000 files
// (the provider's listing, the comparison with the previous list, the three
// messages with empty bodies) against opendir/readdir of the same folder into
// full paths. Also prints the time of the baseline cycle, which writes a row
// holding every file, and the ratio of a cycle that finds one file changed.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "monitoring/SystemMonitor.h"
#include "serialization/ParserFactory.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

constexpr int kFiles = 10000;

// Takes the cycle's upstream reports and keeps nothing.
class Sink : public kw::Monitor {
 public:
  Sink() : Monitor(kw::NewString("Aggregation"), {}, {}, {}, {}) {}
  Sink* Clone() const override { return new Sink(*this); }
  void HandleMessage(kw::Message& message) override { (void)message; }
};

std::unique_ptr<kw::SystemMonitor> tree;
kw::Monitor* folder = nullptr;
std::string watched;

void MonitorCycle(benchmark::State& state) {
  for (auto _ : state) folder->DoJob();
}

// A cycle that finds one file more or one less than the last: the lists
// differ, so the comparison runs in full.
void MonitorCycleWithAChange(benchmark::State& state) {
  const std::string changing = watched + "/changing.dat";
  bool present = false;
  for (auto _ : state) {
    state.PauseTiming();
    if (present) {
      std::remove(changing.c_str());
    } else {
      std::ofstream(changing.c_str());
    }
    present = !present;
    state.ResumeTiming();
    folder->DoJob();
  }
  if (present) std::remove(changing.c_str());
  folder->DoJob();  // back to the steady state
}

void ReadDirectory(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> paths;
    DIR* directory = opendir(watched.c_str());
    while (dirent* entry = readdir(directory)) paths.push_back(watched + "/" + entry->d_name);
    closedir(directory);
    benchmark::DoNotOptimize(paths);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("kw-cycle-bench-" + std::to_string(getpid()));
  watched = (home / "watched").string();
  std::filesystem::create_directories(watched);
  for (int i = 0; i < kFiles; ++i) std::ofstream(watched + "/file-" + std::to_string(i) + ".dat");
  setenv("KESTRELWARD_HOME", home.c_str(), 1);

  tree = std::make_unique<kw::SystemMonitor>();
  const kw::String parameters = kw::Attribute(kw::String("Directory"), kw::String(watched.c_str()))
                                    .ToString(&kw::ParserFactory::ParserOrDefault(nullptr));
  const kw::Monitor prototype(kw::NewString("Windows Folder"), kw::NewString("Environment"),
                              kw::NewString("Folder Contents"), kw::NewString("Aggregation"),
                              kw::NewString(parameters));
  const Sink sink;
  tree->Add(&prototype);
  tree->Add(&sink);
  folder = const_cast<kw::Monitor*>(tree->FindMonitor(kw::String("Windows Folder")));

  const auto start = std::chrono::steady_clock::now();
  folder->DoJob();  // the baseline
  const double baselineMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  benchmark::RegisterBenchmark("FolderMonitor/SteadyCycle", MonitorCycle)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("readdir/FullPaths", ReadDirectory)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FolderMonitor/CycleWithAChange", MonitorCycleWithAChange)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  std::printf("\nbaseline cycle over %d files: %.1f ms\n", kFiles, baselineMs);
  // Medians when the runs were repeated.
  const auto ratioTo = [&reporter](const std::string& ours) {
    const double reference = reporter.MedianOrTimeOf("readdir/FullPaths/real_time");
    const double time = reporter.MedianOrTimeOf(ours);
    return time > 0 && reference > 0 ? time / reference : 0.0;
  };
  const double ratio = ratioTo("FolderMonitor/SteadyCycle/real_time");
  if (ratio > 0) {
    std::printf("steady cycle / readdir (CPU time: the machine is shared; target <= 2.00): %.2f\n", ratio);
  }
  const double changed = ratioTo("FolderMonitor/CycleWithAChange/real_time");
  if (changed > 0) std::printf("cycle with a change / readdir (CPU time): %.2f\n", changed);
  benchmark::Shutdown();
  tree.reset();
  std::filesystem::remove_all(home);
  return 0;
}
