#pragma once

// The arithmetic of a feed-forward network on contiguous storage: the numbers
// of every neuron (synapses, bias, cumulative activation, learning rate,
// previous weight change and flags) live in a few flat arrays, so that a
// forward pass and a learning step run without allocating or copying.
//
// NeuralNetwork keeps one of these in step with its grid of Neuron objects.
// The results are those of the neuron-by-neuron steps, bit for bit: every sum
// starts from 0.0 and runs in index order, and every product and quotient is
// the one the neuron steps compute.
//
// Neurons are numbered in layer order (layer 0 first). Neuron n of layer l has
// FanOut(l) synapses: the size of the next layer, or 1 in the last layer. The
// parameters are laid out as NeuralNetwork::GetWeights returns them: for each
// neuron in order its synapses followed by its bias.
//
// Not synchronised: one thread at a time.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw {

class NetworkArithmetic {
 public:
  // The activation of a neuron: the cumulative input itself for an input
  // neuron; otherwise the logistic function of bias + cumulative, clamped to
  // 0.0 below -45 and to 1.0 above 45.
  static double Activation(bool isInput, double bias, double cumulative) {
    if (isInput) return cumulative;
    double x = bias + cumulative;
    if (x < -45.0) return 0.0;
    if (x > 45.0) return 1.0;
    return 1.0 / (1.0 + std::exp(-x));
  }

  // One learning step of a neuron whose activation is a, with count error
  // terms (the synapse count). Changes bias, synapses and previous in place;
  // previous is read only when hasPrevious is set and is set afterwards for a
  // neuron that is not an output. Returns the neuron's error term.
  static double Learn(const double* errors, unsigned count, double a, double rate,
                      bool isInput, bool isOutput, double& bias, double* synapses,
                      double* previous, bool& hasPrevious);

  NetworkArithmetic() = default;

  // Lays out storage for the given layer sizes (at least 2, each above 0):
  // every number 0.0, every flag clear, learning rates 0.4.
  void Shape(const std::vector<unsigned>& sizes);

  unsigned LayerCount() const { return static_cast<unsigned>(layers_.size()); }
  unsigned LayerSize(unsigned layer) const { return layers_[layer].count; }
  unsigned FanOut(unsigned layer) const { return layers_[layer].fanOut; }
  unsigned FirstNeuron(unsigned layer) const { return layers_[layer].firstNeuron; }
  unsigned NeuronCount() const { return static_cast<unsigned>(rate_.size()); }
  unsigned InputCount() const { return layers_.empty() ? 0 : layers_.front().count; }
  unsigned OutputCount() const { return layers_.empty() ? 0 : layers_.back().count; }

  // All parameters in the GetWeights layout.
  const double* Parameters() const { return parameters_.data(); }
  size_t ParameterCount() const { return parameters_.size(); }

  // Fields of neuron n (layer order), to be read and set between passes.
  unsigned SynapseCount(unsigned n) const { return fanOutOf_[n]; }
  double* Synapses(unsigned n) { return &parameters_[synapseOffset_[n]]; }
  const double* Synapses(unsigned n) const { return &parameters_[synapseOffset_[n]]; }
  // Meaningful only while HasPreviousChange(n).
  double* PreviousChange(unsigned n) { return &previous_[synapseOffset_[n]]; }
  const double* PreviousChange(unsigned n) const { return &previous_[synapseOffset_[n]]; }
  bool HasPreviousChange(unsigned n) const { return hasPrevious_[n] != 0; }
  void SetHasPreviousChange(unsigned n, bool has) { hasPrevious_[n] = has; }
  double Bias(unsigned n) const { return parameters_[synapseOffset_[n] + fanOutOf_[n]]; }
  void SetBias(unsigned n, double bias);
  double Cumulative(unsigned n) const { return cumulative_[n]; }
  void SetCumulative(unsigned n, double cumulative);
  double LearningRate(unsigned n) const { return rate_[n]; }
  void SetLearningRate(unsigned n, double rate) { rate_[n] = rate; }
  bool IsInput(unsigned n) const { return isInput_[n] != 0; }
  bool IsOutput(unsigned n) const { return isOutput_[n] != 0; }
  void SetFlags(unsigned n, bool isInput, bool isOutput);

  // The forward pass: input element j is added to the cumulative input of
  // input neuron j (InputCount() elements are read), every layer passes its
  // weighted activations on, and output receives OutputCount() values: each
  // output neuron's activation times its synapse. With reset the cumulative
  // inputs return to 0.0 afterwards.
  void Propagate(const double* input, double* output, bool reset);

  // Every cumulative input back to 0.0.
  void ResetCumulative();

  // One learning step of every neuron of layer, in order. In the last layer
  // neuron j learns from errors[j] alone (count must be at least the layer
  // size); in the others every neuron learns from all count errors (count
  // must be the layer's fan-out). Returns the layer's error terms, one per
  // neuron, valid until the next call. Fails as the neuron steps fail, before
  // anything changes.
  const double* TrainLayer(unsigned layer, const double* errors, unsigned count);

 private:
  struct Layer {
    unsigned count;
    unsigned fanOut;
    unsigned firstNeuron;
  };

  void InvalidateActivations();
  double ActivationOf(unsigned n) const {
    return Activation(isInput_[n] != 0, Bias(n), cumulative_[n]);
  }
  double& BiasRef(unsigned n) { return parameters_[synapseOffset_[n] + fanOutOf_[n]]; }
  void ForwardLayer(unsigned layer);
  void CheckErrorCount(unsigned layer, unsigned count) const;

  std::vector<Layer> layers_;
  std::vector<double> parameters_;   // GetWeights layout
  std::vector<double> previous_;     // same offsets as the synapses
  std::vector<size_t> synapseOffset_;
  std::vector<unsigned> fanOutOf_;
  std::vector<double> cumulative_;
  std::vector<double> rate_;
  std::vector<uint8_t> isInput_;
  std::vector<uint8_t> isOutput_;
  std::vector<uint8_t> hasPrevious_;
  // Activations of the last forward pass, reused by the learning step while
  // nothing they depend on has changed (per layer).
  std::vector<double> activation_;
  std::vector<uint8_t> activationValid_;
  std::vector<double> delta_;
  std::vector<double> sums_;
};

}  // namespace kw
