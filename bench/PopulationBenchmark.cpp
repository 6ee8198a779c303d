// The population against plain networks doing the same steps:
//  - Activate of the default population (test, lesson, counter-example for
//    each of its five members) per observation, against five plain networks;
//  - TrainFromFile over a 10,000-scenario training file (all 10 iterations
//    run), in scenario steps per second, against the plain networks over the
//    file parsed once;
//  - saving and loading the population through a file store, beside a plain
//    write, fsync and rename of the same bytes.
// Prints the ratios population / reference and the store's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/PlainNetwork.h"
#include "bench/RatioReporter.h"
#include "foundation/RandomGenerator.h"
#include "host/File.h"
#include "learning/Population.h"
#include "serialization/AttributeList.h"

using kw::bench::PlainNetwork;
using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// Each line holds kWidth inputs followed by kWidth targets, 66 values, so scenario i starts at
// double i * 66 of the parsed array.
constexpr unsigned kScenarios = 10000;
constexpr unsigned kWidth = 33;

// A module directory of our own with the training file and a configuration
// whose negative tolerance makes every training run take all its iterations.
class Home {
 public:
  // The directory name carries the process id, and the variable is set before the two files are
  // written; main calls TheHome() before any Population is built.
  Home() {
    path_ = std::filesystem::temp_directory_path() / ("kw-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    setenv("KESTRELWARD_HOME", path_.c_str(), 1);
    WriteTrainingFile();
    WriteConfiguration();
  }
  // Removes the directory and everything written in it, including the stores; errors are ignored.
  ~Home() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  // With std::rand seeded to 3, the file is the same on every run: 10,000 CRLF-ended lines of 66
  // comma-separated values, each rand() % 1000 scaled down, so 437 becomes 0.437.
  void WriteTrainingFile() const {
    std::ofstream out(path_ / "KestrelwardActivationsN2.kwl", std::ios::binary);
    std::srand(3);
    for (unsigned i = 0; i < kScenarios; ++i) {
      for (unsigned f = 0; f < 2 * kWidth; ++f) {
        const double value = (f < kWidth ? std::rand() % 1000 : std::rand() % 1000) / 1000.0;
        out << (f == 0 ? "" : ",") << value;
      }
      out << "\r\n";
    }
  }
  // Serializes a throwaway Serializable whose only members are these three settings, and writes
  // that text as the trainer's configuration file.
  void WriteConfiguration() const {
    class Config : public kw::Serializable {
     public:
      Config* Clone() const override { return new Config(*this); }
      kw::AttributeList GetAllMembers(const kw::SerializationParser*) const override {
        kw::AttributeList members;
        members.Add(kw::String("Noise"), kw::String("1"));
        members.Add(kw::String("MaxIterations"), kw::String("10"));
        members.Add(kw::String("Tolerance"), kw::String("-1"));
        return members;
      }
    } config;
    const kw::String text = config.Serialize().ToString();
    std::ofstream(path_ / "KestrelwardTrainerConfig.kwl", std::ios::binary)
        << std::string(text.Data(), text.Length());
  }

  std::filesystem::path path_;
};

// A function-local static, built on the first call and removed at program exit, so every benchmark
// and main share one directory.
Home& TheHome() {
  static Home home;
  return home;
}

// The values cycle through 0, 1/7, ..., 6/7; entry 9, for example, is 2/7, about 0.286.
kw::Vector Observation() {
  kw::Vector input(0.0, kWidth);
  for (unsigned i = 0; i < kWidth; ++i) input.Values()[i] = (i % 7) / 7.0;
  return input;
}

// Copies each member's current weights into its own plain network; later changes to the population
// leave these copies as they are.
std::vector<PlainNetwork> PlainCopies(kw::Population& population) {
  std::vector<PlainNetwork> networks;
  for (unsigned i = 0; i < population.MemberCount(); ++i) {
    networks.emplace_back(std::vector<unsigned>{33, 16, 33},
                          population.GetOrganism_NOT_PERSIST_THREAD_SAFE(i).GetNeuralNetwork().GetWeights().Values());
  }
  return networks;
}

// One member's steps of an observation: test, lesson when the error is
// above the threshold, counter-example.
double PlainLearn(PlainNetwork& network, const double* input, double* r, double* corner, double* output) {
  // The input is its own target. The counter-example takes a random point and trains it toward the
  // opposite corner: for a point with every value 0.2, nearZeros is smaller, so the target is all
  // ones. The returned error is the one measured before any lesson.
  const double error = network.Test(input, input, output);
  if (error > 0.03) network.Train(input, input, output);
  double nearZeros = 0.0;
  double nearOnes = 0.0;
  for (unsigned i = 0; i < kWidth; ++i) {
    r[i] = kw::RandomGenerator<double>().Next(1.0);
    nearZeros += r[i] * r[i];
    nearOnes += (1.0 - r[i]) * (1.0 - r[i]);
  }
  const double value = std::sqrt(nearZeros) < std::sqrt(nearOnes) ? 1.0 : 0.0;
  for (unsigned i = 0; i < kWidth; ++i) corner[i] = value;
  network.Train(r, corner, output);
  return error;
}

// Each iteration activates the same observation on the one population.
void BM_ActivatePopulation(benchmark::State& state) {
  TheHome();
  std::srand(1);
  kw::Population population;
  const kw::Vector input = Observation();
  for (auto _ : state) {
    kw::Vector residual = population.Activate(input);
    benchmark::DoNotOptimize(residual.Values());
  }
}

// Runs PlainLearn once per member copy per iteration; only the first member's error is kept from
// the optimizer.
void BM_ActivateReference(benchmark::State& state) {
  TheHome();
  std::srand(1);
  kw::Population population;
  std::vector<PlainNetwork> networks = PlainCopies(population);
  const kw::Vector input = Observation();
  std::vector<double> r(kWidth), corner(kWidth), output(kWidth);
  for (auto _ : state) {
    double first = 0.0;
    for (size_t m = 0; m < networks.size(); ++m) {
      const double error = PlainLearn(networks[m], input.Values(), r.data(), corner.data(), output.data());
      if (m == 0) first = error;
    }
    benchmark::DoNotOptimize(first);
  }
}

// Steps of one TrainFromFile: per member and iteration, 3000 tests and 7000
// lessons.
constexpr double kStepsPerRun = 5.0 * 10 * kScenarios;

// Runs one TrainFromFile per iteration; the counter divides 5 × 10 × 10,000 = 500,000 steps per
// run by the measured time.
void BM_TrainFromFilePopulation(benchmark::State& state) {
  TheHome();
  std::srand(1);
  kw::Population population;
  for (auto _ : state) population.TrainFromFile();
  state.counters["steps/s"] =
      benchmark::Counter(kStepsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TrainFromFileReference(benchmark::State& state) {
  TheHome();
  std::srand(1);
  kw::Population population;
  std::vector<PlainNetwork> networks = PlainCopies(population);
  // The file parsed once.
  std::vector<double> scenarios;
  {
    std::ifstream in(TheHome().PathOf("KestrelwardActivationsN2.kwl"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      const char* text = line.c_str();
      // strtod reads each value and the comma after it is skipped; the carriage return left by
      // getline ends the last number.
      for (unsigned f = 0; f < 2 * kWidth; ++f) {
        char* end = nullptr;
        scenarios.push_back(std::strtod(text, &end));
        text = *end == ',' ? end + 1 : end;
      }
    }
  }
  std::vector<double> noisy(kWidth), output(kWidth);
  for (auto _ : state) {
    for (PlainNetwork& network : networks) {
      for (int iteration = 0; iteration < 10; ++iteration) {
        // Each iteration draws 3000 test indices in 0..9999 and sums their errors; the sum is kept
        // alive so the tests stay in the timing.
        const kw::List<int> test = kw::RandomGenerator<int>().MakeList(kScenarios * 3 / 10, kScenarios - 1, true);
        std::vector<bool> tested(kScenarios, false);
        double sum = 0.0;
        for (const int index : test) {
          tested[static_cast<unsigned>(index)] = true;
          const double* scenario = &scenarios[static_cast<size_t>(index) * 2 * kWidth];
          sum += network.Test(scenario, scenario + kWidth, output.data());
        }
        benchmark::DoNotOptimize(sum);
        // The scenarios not drawn for testing become the lessons, in index order until the shuffle
        // below.
        std::vector<unsigned> train;
        for (unsigned i = 0; i < kScenarios; ++i) {
          if (!tested[i]) train.push_back(i);
        }
        const kw::List<int> draws =
            kw::RandomGenerator<int>().MakeList(static_cast<unsigned>(train.size()), static_cast<int>(train.size()) - 1, false);
        // Swapping each position with its drawn position reorders the lessons before they are
        // taught.
        for (unsigned j = 0; j < train.size(); ++j) std::swap(train[j], train[static_cast<unsigned>(draws[j])]);
        for (const unsigned index : train) {
          const double* scenario = &scenarios[static_cast<size_t>(index) * 2 * kWidth];
          // A single random shift is added to all 33 inputs of a lesson; the target stays the
          // scenario's second half.
          const double r = kw::RandomGenerator<double>().Next(0.5);
          for (unsigned i = 0; i < kWidth; ++i) noisy[i] = scenario[i] + r;
          network.Train(noisy.data(), scenario + kWidth, output.data());
        }
      }
    }
  }
  state.counters["steps/s"] =
      benchmark::Counter(kStepsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::unique_ptr<kw::Persistent> FileStore(const std::string& path) {
  kw::InputStream input;
  input.SetDataSource(kw::File(kw::String(path.c_str())));
  kw::OutputStream output;
  output.SetDataSource(kw::File(kw::String(path.c_str())));
  return std::make_unique<kw::Persistent>(&input, &output);
}

// Set by the save benchmark after its loop and printed by main; it stays 0, so no size line
// appears, when that benchmark is filtered out.
double storeBytes = 0;

// The store is marked modified before every MakePersistent so each iteration makes the same
// request; the file's size is read once at the end.
void BM_SavePopulation(benchmark::State& state) {
  std::srand(1);
  kw::Population population;
  auto store = FileStore(TheHome().PathOf("Population.kwl"));
  store->SetTarget(&population);
  for (auto _ : state) {
    store->SetModified(true);
    store->MakePersistent();
  }
  storeBytes = static_cast<double>(std::filesystem::file_size(TheHome().PathOf("Population.kwl")));
  state.counters["bytes"] = storeBytes;
}

void BM_SaveReference(benchmark::State& state) {
  std::srand(1);
  kw::Population population;
  const kw::String text = population.Serialize().ToString();
  const std::string path = TheHome().PathOf("Plain.kwl");
  for (auto _ : state) {
    const std::string temporary = path + ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (write(descriptor, text.Data(), text.Length()) != static_cast<ssize_t>(text.Length())) state.SkipWithError("write");
    fsync(descriptor);
    close(descriptor);
    rename(temporary.c_str(), path.c_str());
  }
}

void BM_LoadPopulation(benchmark::State& state) {
  std::srand(1);
  {
    // Writes Population.kwl first, so the load has a store to read even when the save benchmark
    // was filtered out.
    kw::Population population;
    auto store = FileStore(TheHome().PathOf("Population.kwl"));
    store->SetTarget(&population);
    store->SetModified(true);
    store->MakePersistent();
  }
  for (auto _ : state) {
    // What a load does, without the job start that follows it.
    kw::Population population(kw::LearningOrganism(), 0);
    kw::InputStream input;
    input.SetDataSource(kw::File(kw::String(TheHome().PathOf("Population.kwl").c_str())));
    // Reads the whole store into one buffer, then deserializes it from a view over those bytes.
    const kw::Buffer bytes = input.Flush();
    population.Deserialize(kw::SerializedObject(
        std::string_view(reinterpret_cast<const char*>(bytes.Data()), bytes.Length())));
    benchmark::DoNotOptimize(population.MemberCount());
  }
}

BENCHMARK(BM_ActivatePopulation);
BENCHMARK(BM_ActivateReference);
// One TrainFromFile run is long, so both train benchmarks run exactly one iteration; this adds the
// "/iterations:1" suffix that main looks them up by.
BENCHMARK(BM_TrainFromFilePopulation)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainFromFileReference)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePopulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPopulation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Makes the home before any benchmark, so the directory and the variable exist for the first
  // Population.
  TheHome();
  // Processor time is less disturbed than the wall clock on a shared machine;
  // the store's figures are wall time (they wait for the disk).
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  // Ratio and TimeOf give 0 for a run that a filter left out, so nothing is printed for it.
  // Activate's time is in nanoseconds, the default unit, hence the division by 1000 for
  // microseconds.
  const double activate = reporter.Ratio("BM_ActivatePopulation", "BM_ActivateReference");
  if (activate > 0) {
    std::printf("Activate per observation: %.2f us, population / reference = %.2f\n",
                reporter.TimeOf("BM_ActivatePopulation") / 1000.0, activate);
  }
  const double train = reporter.Ratio("BM_TrainFromFilePopulation/iterations:1", "BM_TrainFromFileReference/iterations:1");
  if (train > 0) std::printf("TrainFromFile: population / reference = %.2f\n", train);
  const double save = reporter.Ratio("BM_SavePopulation", "BM_SaveReference");
  if (save > 0) std::printf("Save: population / plain write+fsync+rename = %.2f\n", save);
  if (storeBytes > 0) std::printf("Store size: %.0f bytes\n", storeBytes);
  return 0;
}
