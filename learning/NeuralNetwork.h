#pragma once

// A fully connected feed-forward network of sigmoid neurons, trained by
// back-propagation with momentum (0.8) at the neurons' learning rates (0.4).
//
//   NeuralNetwork network;
//   network.SetTopology(LayerSizes{33, 16, 33});     // random weights in [-0.2, 0.2]
//   Vector output = network.Activate(input);
//   network.Train(input, input);                     // learn to reproduce it
//   double error = network.Test(input, input, true); // root-mean-square error
//
// The neurons form a grid, row l holding layer l (GetNeurons); their numbers
// are also kept in contiguous arrays (NetworkArithmetic), on which Activate,
// Train and Test run without allocating or copying vectors. The grid is
// brought up to date before anyone reads it, so the two always agree as far
// as any caller can see; the results are those of the neuron-by-neuron steps
// (Neuron::Activate and Neuron::Learn) bit for bit.
//
// Weight layout (GetWeights, SetTopology with weights, chromosomes): layer by
// layer from the input layer, neuron by neuron, each neuron's synapses
// followed by its bias. An output neuron's one synapse is a placeholder: it
// is written as it stands (1.0) and ignored when building.
//
// Serialized members: "Layers" ("33,16,33") and "Neurons" (an object list of
// every neuron in layer order). A network read back is the one written, bit
// for bit.
//
// Not synchronised: one thread uses a network at a time.

#include "foundation/List.h"
#include "learning/LayerSizes.h"
#include "learning/NetworkArithmetic.h"
#include "learning/Neuron.h"
#include "learning/Trainable.h"
#include "serialization/ObjectList.h"

namespace kw {

class OutputStream;

class NeuralNetwork : public Serializable, public Trainable {
 public:
  // The default topology 33, 16, 33, no neurons yet, no trace stream.
  NeuralNetwork();
  // Copies topology, neurons and name; not the trace stream.
  NeuralNetwork(const NeuralNetwork& other);
  // Copies the topology and the neurons; keeps this network's name and trace
  // stream.
  NeuralNetwork& operator=(const NeuralNetwork& other);
  ~NeuralNetwork() override;
  NeuralNetwork* Clone() const override { return new NeuralNetwork(*this); }

  // topology = sizes, then Build with RandomWeights(). A failure leaves the
  // network as it was.
  void SetTopology(const LayerSizes& sizes);
  // topology = sizes, then Build with weights (surplus weights are ignored,
  // too few fail with the list's position error). A failure leaves the
  // network as it was.
  void SetTopology(const LayerSizes& sizes, const Vector& weights);
  const LayerSizes& GetTopology() const { return topology_; }
  // Copies of the neurons, row l holding layer l.
  List<List<Neuron>> GetNeurons() const;
  // Copies of all neurons in layer order.
  ObjectList GetAllNeurons() const;
  // For every neuron in layer order, its synapses followed by its bias.
  Vector GetWeights() const;
  // Every neuron's TempCummAct back to 0.
  void ResetNeurons();
  // Trace lines go to stream (not owned; null stops tracing).
  void SetTraceStream(OutputStream* stream) { traceStream_ = stream; }
  OutputStream* GetTraceStream() const { return traceStream_; }

  // The forward pass, then ResetNeurons; traces "Activation:" with input and
  // output. The input must hold at least as many values as the input layer
  // (extra values are not read), else IndexOutOfBoundsException "Position out
  // of object list bounds.".
  Vector Activate(const Vector& input) override;
  // One back-propagation step towards target, layer by layer from the
  // output layer, then ResetNeurons. A target whose length is not the output
  // layer's fails with IncompatibleTypeException "Different size vectors
  // during a call to Vector::operator+()" before anything changes.
  void Train(const Vector& input, const Vector& target) override;
  // The root-mean-square error of the output for input against target. The
  // cumulative inputs are reset afterwards only when reset is true, so that
  // otherwise the next pass adds to them. Fails as Train does.
  double Test(const Vector& input, const Vector& target, bool reset) override;

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  // Reads "Layers", builds a network of random weights of that shape, then
  // copies every neuron read from "Neurons" into it. Neurons that do not fit
  // the layers fail with IncompatibleTypeException before anything changes.
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

  // Weights uniform on [-0.2, 0.2] for the topology: MakeList of 0.4 minus
  // 0.2, one draw per weight.
  virtual Vector RandomWeights() const;
  // Makes the neurons of the topology from weights. Fails with
  // IncompatibleTypeException "You need at least 2 layers to make a Neural
  // Network" below 2 layers; a failure leaves the neurons as they were.
  virtual void Build(const Vector& weights);

 protected:
  // The forward pass: the output layer's activations (times their synapse).
  Vector Propagate(const Vector& input, bool reset);
  // One learning step of every neuron of layer with the error terms of the
  // next layer (in the last layer, neuron j with errors[j] alone); returns
  // the layer's error terms. Traces "Training layer <l> with error vector ".
  Vector TrainLayer(unsigned layer, const Vector& errors);
  // count neurons from count equal slices of values (each a neuron's
  // synapses then its bias; an output neuron gets the synapse 1.0). Fails
  // with IncompatibleTypeException "Insufficient amount of data to make a
  // layer." when the values do not divide into count slices of at least one.
  List<Neuron> MakeLayer(unsigned count, const double* values, unsigned length, bool isInput,
                         bool isOutput) const;
  // Writes label, first and second (as texts) separated by tabs and ended by
  // CR LF to the trace stream, if one is set.
  void Trace(const String& label, const Vector& first, const Vector& second) const;

 private:
  // Copies the grid's numbers into the arithmetic; fails when the neurons do
  // not fit the topology.
  void LoadArithmetic(const List<List<Neuron>>& neurons);
  // Copies the arithmetic's numbers into the grid, if they have moved on.
  void UpdateNeurons() const;
  void CheckBuilt() const;
  void CheckInput(const Vector& input) const;
  void CheckTarget(const Vector& target) const;
  // The forward pass into output_, checked.
  void PropagateChecked(const Vector& input, bool reset);

  LayerSizes topology_;
  mutable List<List<Neuron>> neurons_;
  NetworkArithmetic arithmetic_;
  // True while the arithmetic holds numbers the grid does not have yet.
  mutable bool neuronsBehind_ = false;
  OutputStream* traceStream_ = nullptr;
  // Scratch of the passes, sized by the topology.
  std::vector<double> output_;
  std::vector<double> errors_;
};

}  // namespace kw
