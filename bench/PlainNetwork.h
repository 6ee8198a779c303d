/*
 * Runs a fully connected logistic network on flat per-layer arrays. The constructor slices one
 * weight array into layers, and Forward pushes an input through them. Test and Train wrap Forward
 * with an error measure or with one backpropagation step with momentum. Forward adds into each
 * layer's sums with +=, so every public call ends with Reset; without it the next input would be
 * added onto the last.
 */
#pragma once

// A plain network for benchmarks: the library network's arithmetic in the
// same order on contiguous arrays, with nothing else around it. The yardstick
// of the network and population benchmarks.

#include <cmath>
#include <cstddef>
#include <vector>

namespace kw::bench {

// The plain network: per layer, each neuron's synapses then its bias.
class PlainNetwork {
 public:
  PlainNetwork(const std::vector<unsigned>& sizes, const double* weights) : sizes_(sizes) {
    size_t offset = 0;
    for (size_t l = 0; l < sizes.size(); ++l) {
      // The last layer has one outgoing weight per neuron. For 33-16-33 the layers take 33*17=561,
      // 16*34=544 and 33*2=66 weights, 1171 in all, read one after another from weights.
      const unsigned fanOut = l + 1 < sizes.size() ? sizes[l + 1] : 1;
      const size_t count = sizes[l] * (fanOut + 1);
      layers_.push_back(Layer{sizes[l], fanOut,
                              std::vector<double>(weights + offset, weights + offset + count),
                              std::vector<double>(count, 0.0), std::vector<double>(sizes[l], 0.0),
                              std::vector<double>(sizes[l], 0.0),
                              std::vector<double>(sizes[l], 0.0), false});
      offset += count;
      if (l + 1 == sizes.size()) {
        // Each output neuron's single outgoing weight is set to 1, so the output equals its
        // activation; Train updates only the bias of output neurons, so this weight stays 1.
        for (unsigned j = 0; j < sizes[l]; ++j) layers_[l].weights[j * 2] = 1.0;
      }
    }
    // Scratch space for the sums a layer sends forward; it holds fan-outs of at most 64.
    sums_.resize(64);
    errors_.resize(sizes.back());
  }

  void Activate(const double* input, double* output) {
    Forward(input, output);
    Reset();
  }

  // The root-mean-square error of the output against target, as the
  // library's network measures it.
  double Test(const double* input, const double* target, double* output) {
    Forward(input, output);
    Reset();
    double squares = 0.0;
    double ones = 0.0;
    for (unsigned i = 0; i < sizes_.back(); ++i) {
      const double e = target[i] + output[i] * -1.0;
      squares += e * e;
      ones += 1.0;
    }
    // For example, errors 0.3 and 0.4 give sqrt(0.25)/sqrt(2), about 0.354.
    return std::sqrt(squares) / std::sqrt(ones);
  }

  void Train(const double* input, const double* target, double* output) {
    Forward(input, output);
    const size_t last = layers_.size() - 1;
    for (unsigned j = 0; j < sizes_.back(); ++j) errors_[j] = target[j] + output[j] * -1.0;
    const double* errors = errors_.data();
    // Layers are walked from output to input. errors points at the next layer's deltas, or for the
    // output layer at the raw errors, which is why e is offset by j there.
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
        // The dot product uses this neuron's synapse weights before they are updated below; the
        // input layer gets no delta and no bias change.
        if (!isInput) {
          double dot = 0.0;
          for (unsigned k = 0; k < layer.fanOut; ++k) dot += e[k] * w[k];
          delta = a * (1.0 - a) * dot;
          w[layer.fanOut] = w[layer.fanOut] + 0.4 * delta;
        }
        if (!isOutput) {
          const double scale = 0.4 * a;
          for (unsigned k = 0; k < layer.fanOut; ++k) {
            // The step is 0.4 times the next layer's delta times this activation, plus 0.8 of the
            // last change once the layer has learnt, so the first Train has no momentum.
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
        // The input layer passes its sum through without a bias; other layers use the logistic,
        // clamped to 0 or 1 beyond ±45.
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

}  // namespace kw::bench
