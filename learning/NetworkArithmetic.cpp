/*
 * Shape lays out per-neuron blocks, Propagate runs the layers forward and caches their
 * activations, and TrainLayer applies Learn to every neuron of one layer, returning error terms
 * for the caller to pass to the layer before. Setters that change an activation input clear the
 * per-layer cache, and training clears its own layer's entry, so cached activations are reused
 * only after an undisturbed forward pass.
 */
#include "learning/NetworkArithmetic.h"

#include <algorithm>

#include "foundation/Exception.h"

namespace kw {

double NetworkArithmetic::Learn(const double* errors, unsigned count, double a, double rate,
                                bool isInput, bool isOutput, double& bias, double* synapses,
                                double* previous, bool& hasPrevious) {
  double delta = 0.0;
  // The error term is computed from the synapses before they are updated below; input neurons keep
  // delta 0 and an unchanged bias.
  if (!isInput) {
    double dot = 0.0;
    for (unsigned k = 0; k < count; ++k) dot += errors[k] * synapses[k];
    // Example: a = 0.5, one error 0.2, synapse 1.0 and rate 0.4 give dot 0.2, delta 0.05 and a
    // bias change of 0.02; the synapse step below adds 0.2 * 0.4 * 0.5 = 0.04, giving 1.04.
    delta = a * (1.0 - a) * dot;
    bias = bias + rate * delta;
  }
  if (!isOutput) {
    const double scale = rate * a;
    if (hasPrevious) {
      for (unsigned k = 0; k < count; ++k) {
        const double change = errors[k] * scale + previous[k] * 0.8;
        previous[k] = change;
        synapses[k] = synapses[k] + change;
      }
    } else {
      // The momentum of a first step is a vector of zeros: adding 0.0 keeps
      // the sign rules of that addition.
      for (unsigned k = 0; k < count; ++k) {
        const double change = errors[k] * scale + 0.0;
        previous[k] = change;
        synapses[k] = synapses[k] + change;
      }
    }
    hasPrevious = true;
  }
  return delta;
}

void NetworkArithmetic::Shape(const std::vector<unsigned>& sizes) {
  const size_t layerCount = sizes.size();
  layers_.clear();
  layers_.reserve(layerCount);
  unsigned neuronCount = 0;
  size_t parameterCount = 0;
  unsigned widest = 0;
  for (size_t l = 0; l < layerCount; ++l) {
    const unsigned fanOut = l + 1 < layerCount ? sizes[l + 1] : 1;
    layers_.push_back(Layer{sizes[l], fanOut, neuronCount});
    neuronCount += sizes[l];
    // Each neuron owns fanOut synapses plus a bias: 33, 16, 33 gives 33*17 + 16*34 + 33*2 = 1171
    // parameters.
    parameterCount += static_cast<size_t>(sizes[l]) * (fanOut + 1);
    widest = std::max(widest, fanOut);
  }
  parameters_.assign(parameterCount, 0.0);
  previous_.assign(parameterCount, 0.0);
  synapseOffset_.resize(neuronCount);
  fanOutOf_.resize(neuronCount);
  size_t offset = 0;
  for (const Layer& layer : layers_) {
    for (unsigned j = 0; j < layer.count; ++j) {
      synapseOffset_[layer.firstNeuron + j] = offset;
      fanOutOf_[layer.firstNeuron + j] = layer.fanOut;
      // Blocks are consecutive in layer order, so the bias of neuron n sits at synapseOffset_[n] +
      // fanOut.
      offset += layer.fanOut + 1;
    }
  }
  cumulative_.assign(neuronCount, 0.0);
  rate_.assign(neuronCount, 0.4);
  isInput_.assign(neuronCount, 0);
  isOutput_.assign(neuronCount, 0);
  hasPrevious_.assign(neuronCount, 0);
  activation_.assign(neuronCount, 0.0);
  activationValid_.assign(layerCount, 0);
  delta_.assign(neuronCount, 0.0);
  sums_.assign(widest, 0.0);
}

void NetworkArithmetic::SetBias(unsigned n, double bias) {
  BiasRef(n) = bias;
  // An activation depends on bias, cumulative input and the input flag, so each of their setters
  // drops the cached activations; the learning rate does not enter it.
  InvalidateActivations();
}

void NetworkArithmetic::SetCumulative(unsigned n, double cumulative) {
  cumulative_[n] = cumulative;
  InvalidateActivations();
}

void NetworkArithmetic::SetFlags(unsigned n, bool isInput, bool isOutput) {
  isInput_[n] = isInput;
  isOutput_[n] = isOutput;
  InvalidateActivations();
}

void NetworkArithmetic::InvalidateActivations() {
  std::fill(activationValid_.begin(), activationValid_.end(), 0);
}

void NetworkArithmetic::ResetCumulative() {
  std::fill(cumulative_.begin(), cumulative_.end(), 0.0);
  InvalidateActivations();
}

void NetworkArithmetic::Propagate(const double* input, double* output, bool reset) {
  const Layer& first = layers_.front();
  for (unsigned j = 0; j < first.count; ++j) {
    double sum = 0.0;
    // Adding to 0.0 turns an input of -0.0 into +0.0, matching a sum that starts from 0.0.
    sum += input[j];
    cumulative_[first.firstNeuron + j] += sum;
  }
  // Layers must run in order: each one adds into the next layer's cumulative inputs before that
  // layer computes its activations.
  for (unsigned l = 0; l < layers_.size(); ++l) ForwardLayer(l);
  const Layer& last = layers_.back();
  for (unsigned j = 0; j < last.count; ++j) {
    const unsigned n = last.firstNeuron + j;
    output[j] = Synapses(n)[0] * activation_[n];
  }
  if (reset) {
    // Resetting also invalidates the cache, since the activations no longer match the inputs;
    // without reset the inputs keep accumulating across calls and the activations stay usable by
    // TrainLayer.
    ResetCumulative();
  } else {
    std::fill(activationValid_.begin(), activationValid_.end(), 1);
  }
}

// Activations of layer, then their weighted sums added to the cumulative
// inputs of the next layer: each next neuron's sum starts at 0.0 and takes
// the contributions of this layer's neurons in order.
void NetworkArithmetic::ForwardLayer(unsigned layer) {
  const Layer& current = layers_[layer];
  for (unsigned j = 0; j < current.count; ++j) {
    const unsigned n = current.firstNeuron + j;
    activation_[n] = ActivationOf(n);
  }
  if (layer + 1 == layers_.size()) return;
  const unsigned fanOut = current.fanOut;
  double* __restrict__ sums = sums_.data();
  std::fill(sums, sums + fanOut, 0.0);
  for (unsigned j = 0; j < current.count; ++j) {
    const unsigned n = current.firstNeuron + j;
    const double a = activation_[n];
    const double* __restrict__ weights = Synapses(n);
    for (unsigned k = 0; k < fanOut; ++k) sums[k] += weights[k] * a;
  }
  double* next = &cumulative_[layers_[layer + 1].firstNeuron];
  // Contributions are totalled per target first and then added once, which keeps the order of the
  // additions fixed.
  for (unsigned k = 0; k < fanOut; ++k) next[k] += sums[k];
}

void NetworkArithmetic::CheckErrorCount(unsigned layer, unsigned count) const {
  const Layer& current = layers_[layer];
  if (layer + 1 == layers_.size()) {
    if (count < current.count) {
      throw IndexOutOfBoundsException("Position out of object list bounds.");
    }
    return;
  }
  // A mismatch fails the way the first neuron's step would: a non-input fails in the dot product,
  // an input that is not an output fails in the synapse update, and a neuron that is both passes.
  if (count == current.fanOut || current.count == 0) return;
  const unsigned n = current.firstNeuron;
  if (!IsInput(n)) {
    throw IncompatibleTypeException("Vector lengths must be the same for dot products.");
  }
  if (!IsOutput(n)) {
    throw IncompatibleTypeException("Different size vectors during a call to Vector::operator+()");
  }
}

const double* NetworkArithmetic::TrainLayer(unsigned layer, const double* errors, unsigned count) {
  CheckErrorCount(layer, count);
  const Layer& current = layers_[layer];
  const bool last = layer + 1 == layers_.size();
  const bool cached = activationValid_[layer] != 0;
  for (unsigned j = 0; j < current.count; ++j) {
    const unsigned n = current.firstNeuron + j;
    // Without a valid cache the activation is computed before Learn changes this neuron's bias, so
    // it matches the cached value.
    const double a = cached ? activation_[n] : ActivationOf(n);
    bool hasPrevious = hasPrevious_[n] != 0;
    delta_[n] = Learn(last ? errors + j : errors, last ? 1 : count, a, rate_[n], isInput_[n] != 0,
                      isOutput_[n] != 0, BiasRef(n), Synapses(n), PreviousChange(n), hasPrevious);
    hasPrevious_[n] = hasPrevious;
  }
  // The biases of this layer have changed.
  activationValid_[layer] = 0;
  return &delta_[current.firstNeuron];
}

}  // namespace kw
