// Activate and Train of the default 33-16-33 network against a plain
// reference: the same arithmetic in the same order on contiguous arrays,
// with nothing else around it. Prints the ratios library / reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/PlainNetwork.h"
#include "bench/RatioReporter.h"
#include "learning/NeuralNetwork.h"

using kw::bench::PlainNetwork;
using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

struct Fixture {
  Fixture() {
    std::srand(1);
    network.SetTopology(kw::LayerSizes());
    for (unsigned i = 0; i < 33; ++i) input.Append(std::rand() / static_cast<double>(RAND_MAX));
  }
  kw::NeuralNetwork network;
  kw::Vector input;
};

void BM_ActivateLibrary(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    kw::Vector output = fixture.network.Activate(fixture.input);
    benchmark::DoNotOptimize(output.Values());
  }
}

void BM_ActivateReference(benchmark::State& state) {
  Fixture fixture;
  PlainNetwork plain({33, 16, 33}, fixture.network.GetWeights().Values());
  std::vector<double> output(33);
  for (auto _ : state) {
    plain.Activate(fixture.input.Values(), output.data());
    benchmark::DoNotOptimize(output.data());
  }
}

void BM_TrainLibrary(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    fixture.network.Train(fixture.input, fixture.input);
    benchmark::ClobberMemory();
  }
}

void BM_TrainReference(benchmark::State& state) {
  Fixture fixture;
  PlainNetwork plain({33, 16, 33}, fixture.network.GetWeights().Values());
  std::vector<double> output(33);
  for (auto _ : state) {
    plain.Train(fixture.input.Values(), fixture.input.Values(), output.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ActivateLibrary);
BENCHMARK(BM_ActivateReference);
BENCHMARK(BM_TrainLibrary);
BENCHMARK(BM_TrainReference);

}  // namespace

int main(int argc, char** argv) {
  // Processor time is less disturbed than the wall clock on a shared machine.
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  for (const char* operation : {"Activate", "Train"}) {
    const double ratio = reporter.Ratio(std::string("BM_") + operation + "Library",
                                        std::string("BM_") + operation + "Reference");
    if (ratio > 0) std::printf("%s: library / reference = %.2f\n", operation, ratio);
  }
  benchmark::Shutdown();
  return 0;
}
