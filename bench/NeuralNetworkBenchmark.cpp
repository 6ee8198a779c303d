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

#include "bench/RatioReporter.h"
#include "learning/NeuralNetwork.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// The plain network: per layer, each neuron's synapses then its bias.
class PlainNetwork {
 public:
  PlainNetwork(const std::vector<unsigned>& sizes, const double* weights) : sizes_(sizes) {
    size_t offset = 0;
    for (size_t l = 0; l < sizes.size(); ++l) {
      const unsigned fanOut = l + 1 < sizes.size() ? sizes[l + 1] : 1;
      const size_t count = sizes[l] * (fanOut + 1);
      layers_.push_back(Layer{sizes[l], fanOut,
                              std::vector<double>(weights + offset, weights + offset + count),
                              std::vector<double>(count, 0.0), std::vector<double>(sizes[l], 0.0),
                              std::vector<double>(sizes[l], 0.0),
                              std::vector<double>(sizes[l], 0.0), false});
      offset += count;
      if (l + 1 == sizes.size()) {
        for (unsigned j = 0; j < sizes[l]; ++j) layers_[l].weights[j * 2] = 1.0;
      }
    }
    sums_.resize(64);
    errors_.resize(sizes.back());
  }

  void Activate(const double* input, double* output) {
    Forward(input, output);
    Reset();
  }

  void Train(const double* input, const double* target, double* output) {
    Forward(input, output);
    const size_t last = layers_.size() - 1;
    for (unsigned j = 0; j < sizes_.back(); ++j) errors_[j] = target[j] + output[j] * -1.0;
    const double* errors = errors_.data();
    for (size_t l = layers_.size(); l-- > 0;) {
      Layer& layer = layers_[l];
      const bool isInput = l == 0;
      const bool isOutput = l == last;
      for (unsigned j = 0; j < layer.count; ++j) {
        double* w = &layer.weights[j * (layer.fanOut + 1)];
        double* previous = &layer.previous[j * (layer.fanOut + 1)];
        const double* e = isOutput ? errors + j : errors;
        const double a = layer.activation[j];
        double delta = 0.0;
        if (!isInput) {
          double dot = 0.0;
          for (unsigned k = 0; k < layer.fanOut; ++k) dot += e[k] * w[k];
          delta = a * (1.0 - a) * dot;
          w[layer.fanOut] = w[layer.fanOut] + 0.4 * delta;
        }
        if (!isOutput) {
          const double scale = 0.4 * a;
          for (unsigned k = 0; k < layer.fanOut; ++k) {
            const double change = e[k] * scale + (layer.learnt ? previous[k] * 0.8 : 0.0);
            previous[k] = change;
            w[k] = w[k] + change;
          }
        }
        layer.delta[j] = delta;
      }
      if (!isOutput) layer.learnt = true;
      errors = layer.delta.data();
    }
    Reset();
  }

 private:
  struct Layer {
    unsigned count;
    unsigned fanOut;
    std::vector<double> weights;
    std::vector<double> previous;
    std::vector<double> sums;
    std::vector<double> activation;
    std::vector<double> delta;
    bool learnt;
  };

  void Forward(const double* input, double* output) {
    for (unsigned j = 0; j < layers_[0].count; ++j) {
      double sum = 0.0;
      sum += input[j];
      layers_[0].sums[j] += sum;
    }
    for (size_t l = 0; l < layers_.size(); ++l) {
      Layer& layer = layers_[l];
      for (unsigned j = 0; j < layer.count; ++j) {
        const double x = layer.weights[j * (layer.fanOut + 1) + layer.fanOut] + layer.sums[j];
        layer.activation[j] = l == 0 ? layer.sums[j]
                              : x < -45.0 ? 0.0
                              : x > 45.0  ? 1.0
                                          : 1.0 / (1.0 + std::exp(-x));
      }
      if (l + 1 == layers_.size()) {
        for (unsigned j = 0; j < layer.count; ++j) output[j] = layer.weights[j * 2] * layer.activation[j];
        break;
      }
      for (unsigned k = 0; k < layer.fanOut; ++k) sums_[k] = 0.0;
      for (unsigned j = 0; j < layer.count; ++j) {
        const double* w = &layer.weights[j * (layer.fanOut + 1)];
        const double a = layer.activation[j];
        for (unsigned k = 0; k < layer.fanOut; ++k) sums_[k] += w[k] * a;
      }
      for (unsigned k = 0; k < layer.fanOut; ++k) layers_[l + 1].sums[k] += sums_[k];
    }
  }

  void Reset() {
    for (Layer& layer : layers_) {
      for (double& sum : layer.sums) sum = 0.0;
    }
  }

  std::vector<unsigned> sizes_;
  std::vector<Layer> layers_;
  std::vector<double> sums_;
  std::vector<double> errors_;
};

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
