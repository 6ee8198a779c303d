/*
 * Runs a layered network held in two forms: a grid of Neuron objects, and NetworkArithmetic arrays
 * on which every pass runs. Build and SetAllMembers produce a grid, and LoadArithmetic checks it
 * and copies it into the arrays. Propagate, Train and TrainLayer change only the arrays and set
 * neuronsBehind_. UpdateNeurons then copies the arrays back lazily before the grid is read
 * (GetNeurons, GetAllNeurons, GetAllMembers, copying). SetTopology restores the old topology on
 * failure, and SetAllMembers builds into a separate network, so a failure keeps the previous
 * state.
 */
#include "learning/NeuralNetwork.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Integer.h"
#include "foundation/TextBuilder.h"
#include "learning/NeuronFactory.h"
#include "foundation/RandomGenerator.h"
#include "net/OutputStream.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kLayers = "Layers";
constexpr const char* kNeurons = "Neurons";

// The one error for any mismatch between a neuron grid and the topology.
[[noreturn]] void ThrowDoesNotFit() {
  throw IncompatibleTypeException(
      String("The neurons do not fit the layers of the NeuralNetwork."));
}

// Copies the layer sizes into the vector form that NetworkArithmetic::Shape takes.
std::vector<unsigned> SizesOf(const LayerSizes& topology) {
  return std::vector<unsigned>(topology.begin(), topology.end());
}

}  // namespace

NeuralNetwork::NeuralNetwork() = default;

NeuralNetwork::NeuralNetwork(const NeuralNetwork& other)
    : Serializable(other), Trainable(other) {
  *this = other;
}

NeuralNetwork& NeuralNetwork::operator=(const NeuralNetwork& other) {
  if (this == &other) return *this;
  // The other network's grid may lag its arrays. Refreshing it first makes the copied grid and
  // copied arrays agree, which is why neuronsBehind_ is cleared here.
  other.UpdateNeurons();
  topology_ = other.topology_;
  neurons_ = other.neurons_;
  arithmetic_ = other.arithmetic_;
  neuronsBehind_ = false;
  output_ = other.output_;
  errors_ = other.errors_;
  return *this;
}

NeuralNetwork::~NeuralNetwork() = default;

void NeuralNetwork::SetTopology(const LayerSizes& sizes) {
  // The new topology goes in first because Build reads topology_. The catch puts the old one back
  // before rethrowing.
  LayerSizes previous = std::exchange(topology_, sizes);
  try {
    Build(RandomWeights());
  } catch (...) {
    topology_ = previous;
    throw;
  }
}

void NeuralNetwork::SetTopology(const LayerSizes& sizes, const Vector& weights) {
  LayerSizes previous = std::exchange(topology_, sizes);
  try {
    Build(weights);
  } catch (...) {
    topology_ = previous;
    throw;
  }
}

Vector NeuralNetwork::RandomWeights() const {
  const unsigned count = topology_.TotalWeightCount();
  // One draw per weight with bound 0.4. Subtracting 0.2 from each draw gives the range given for
  // RandomWeights.
  Vector draws(RandomGenerator<double>().MakeList(count, 0.4, false));
  return draws - Vector(0.2, count);
}

void NeuralNetwork::Build(const Vector& weights) {
  const unsigned layerCount = topology_.Count();
  if (layerCount < 2) {
    throw IncompatibleTypeException(String("You need at least 2 layers to make a Neural Network"));
  }
  List<List<Neuron>> grid(Room{layerCount});
  unsigned offset = 0;
  for (unsigned l = 0; l < layerCount; ++l) {
    // Each layer takes WeightCount(l) values starting at offset, so the layers' slices lie end to
    // end in weights.
    const unsigned count = topology_.WeightCount(l);
    // The last weight of the slice must exist (the list's position error).
    if (count > 0) weights.At(offset + count - 1);
    grid.Append(MakeLayer(topology_.Size(l), weights.Values() + offset, count, l == 0,
                          l + 1 == layerCount));
    offset += count;
  }
  // The arrays are loaded before neurons_ is replaced, so a mismatch throws while the old grid is
  // still in place.
  LoadArithmetic(grid);
  neurons_ = std::move(grid);
  neuronsBehind_ = false;
}

List<Neuron> NeuralNetwork::MakeLayer(unsigned count, const double* values, unsigned length,
                                      bool isInput, bool isOutput) const {
  // length must be a positive multiple of count. For example, 33 output neurons with 66 values
  // give per = 2: slice[0] is the ignored placeholder and slice[1] is the bias.
  if (count == 0 || length % count != 0 || length < count) {
    throw IncompatibleTypeException(String("Insufficient amount of data to make a layer."));
  }
  const unsigned per = length / count;
  List<Neuron> layer(Room{count});
  for (unsigned i = 0; i < count; ++i) {
    const double* slice = values + i * per;
    // A non-output neuron takes the first per - 1 values as synapses, and the last value of its
    // slice is always the bias.
    Vector synapses = isOutput ? Vector(1.0) : Vector(slice, per - 1);
    layer.Append(Neuron(synapses, slice[per - 1], isInput, isOutput));
  }
  return layer;
}

void NeuralNetwork::LoadArithmetic(const List<List<Neuron>>& grid) {
  NetworkArithmetic arithmetic;
  arithmetic.Shape(SizesOf(topology_));
  // The grid is checked row by row against the topology because SetAllMembers passes neurons read
  // from text.
  if (grid.Count() != arithmetic.LayerCount()) ThrowDoesNotFit();
  for (unsigned l = 0; l < arithmetic.LayerCount(); ++l) {
    const List<Neuron>& row = grid.Data()[l];
    const unsigned fanOut = arithmetic.FanOut(l);
    if (row.Count() != arithmetic.LayerSize(l)) ThrowDoesNotFit();
    for (unsigned j = 0; j < row.Count(); ++j) {
      const Neuron& neuron = row.Data()[j];
      const unsigned previousCount = neuron.previousWeightChange_.Count();
      // The synapses must match the layer's fan-out. The previous change may be empty (no learning
      // step yet) or full length; any other length throws.
      if (neuron.synapses_.Count() != fanOut || (previousCount != 0 && previousCount != fanOut)) {
        ThrowDoesNotFit();
      }
      const unsigned n = arithmetic.FirstNeuron(l) + j;
      std::memcpy(arithmetic.Synapses(n), neuron.synapses_.Values(), fanOut * sizeof(double));
      if (previousCount != 0) {
        std::memcpy(arithmetic.PreviousChange(n), neuron.previousWeightChange_.Values(),
                    fanOut * sizeof(double));
      }
      // The empty case is recorded as a flag, so UpdateNeurons leaves an unlearned neuron's
      // previous change empty.
      arithmetic.SetHasPreviousChange(n, previousCount != 0);
      arithmetic.SetBias(n, neuron.bias_);
      arithmetic.SetCumulative(n, neuron.tempCummAct_);
      arithmetic.SetLearningRate(n, neuron.learningRate_);
      arithmetic.SetFlags(n, neuron.isInput_, neuron.isOutput_);
    }
  }
  // The arrays are committed only after every neuron has been checked. output_ and errors_ are
  // sized to the output layer, so later passes write into them without allocating.
  arithmetic_ = std::move(arithmetic);
  output_.assign(arithmetic_.OutputCount(), 0.0);
  errors_.assign(arithmetic_.OutputCount(), 0.0);
}

void NeuralNetwork::UpdateNeurons() const {
  if (!neuronsBehind_) return;
  for (unsigned l = 0; l < arithmetic_.LayerCount(); ++l) {
    List<Neuron>& row = neurons_.Data()[l];
    const unsigned fanOut = arithmetic_.FanOut(l);
    for (unsigned j = 0; j < row.Count(); ++j) {
      Neuron& neuron = row.Data()[j];
      const unsigned n = arithmetic_.FirstNeuron(l) + j;
      std::memcpy(neuron.synapses_.Values(), arithmetic_.Synapses(n), fanOut * sizeof(double));
      if (arithmetic_.HasPreviousChange(n)) {
        // The vector is allocated when the neuron's previous change was still empty (first
        // learning step); otherwise it is overwritten in place.
        if (neuron.previousWeightChange_.Count() != fanOut) {
          neuron.previousWeightChange_ = Vector(arithmetic_.PreviousChange(n), fanOut);
        } else {
          std::memcpy(neuron.previousWeightChange_.Values(), arithmetic_.PreviousChange(n),
                      fanOut * sizeof(double));
        }
      }
      neuron.bias_ = arithmetic_.Bias(n);
      neuron.tempCummAct_ = arithmetic_.Cumulative(n);
    }
  }
  neuronsBehind_ = false;
}

List<List<Neuron>> NeuralNetwork::GetNeurons() const {
  UpdateNeurons();
  return neurons_;
}

ObjectList NeuralNetwork::GetAllNeurons() const {
  UpdateNeurons();
  ObjectList all(static_cast<int>(arithmetic_.NeuronCount()));
  for (const List<Neuron>& row : neurons_) {
    for (const Neuron& neuron : row) all.Add(&neuron);
  }
  return all;
}

Vector NeuralNetwork::GetWeights() const {
  // Reads straight from the arrays, so no UpdateNeurons is needed.
  return Vector(arithmetic_.Parameters(), static_cast<unsigned>(arithmetic_.ParameterCount()));
}

void NeuralNetwork::ResetNeurons() {
  // Only the arrays are reset; the grid is marked as lagging until the next read.
  arithmetic_.ResetCumulative();
  neuronsBehind_ = true;
}

void NeuralNetwork::CheckBuilt() const {
  // The arrays have fewer than 2 layers until a Build has succeeded.
  if (arithmetic_.LayerCount() < 2) {
    throw NotInitializedException(
        String("The NeuralNetwork has no neurons until its topology is set."));
  }
}

void NeuralNetwork::CheckInput(const Vector& input) const {
  CheckBuilt();
  // A short input fails through At at its first missing position, which throws the list's position
  // error. Longer inputs pass.
  if (input.Count() < arithmetic_.InputCount()) input.At(input.Count());
}

void NeuralNetwork::CheckTarget(const Vector& target) const {
  if (target.Count() != arithmetic_.OutputCount()) {
    throw IncompatibleTypeException(
        String("Different size vectors during a call to Vector::operator+()"));
  }
}

void NeuralNetwork::PropagateChecked(const Vector& input, bool reset) {
  // The output layer's values land in output_, which Propagate, Test and Train read afterwards.
  arithmetic_.Propagate(input.Values(), output_.data(), reset);
  neuronsBehind_ = true;
}

Vector NeuralNetwork::Propagate(const Vector& input, bool reset) {
  CheckInput(input);
  PropagateChecked(input, reset);
  return Vector(output_.data(), arithmetic_.OutputCount());
}

Vector NeuralNetwork::Activate(const Vector& input) {
  Vector output = Propagate(input, true);
  if (traceStream_ != nullptr) Trace(String("Activation:"), input, output);
  return output;
}

double NeuralNetwork::Test(const Vector& input, const Vector& target, bool reset) {
  CheckInput(input);
  CheckTarget(target);
  PropagateChecked(input, reset);
  // Magnitude(target - output) / Magnitude(ones), as the vector steps give it.
  double squares = 0.0;
  double ones = 0.0;
  // For example, target (1,0) and output (0.5,0.5) give squares 0.5 and ones 2, so the result is
  // sqrt(0.5)/sqrt(2) = 0.5.
  for (unsigned i = 0; i < output_.size(); ++i) {
    const double e = target.Values()[i] + output_[i] * -1.0;
    squares += e * e;
    ones += 1.0 * 1.0;
  }
  return std::sqrt(squares) / std::sqrt(ones);
}

void NeuralNetwork::Train(const Vector& input, const Vector& target) {
  CheckInput(input);
  CheckTarget(target);
  // reset is false so the cumulative sums of this pass stay in the arrays for the learning steps.
  // They are cleared only at the end.
  PropagateChecked(input, false);
  for (unsigned i = 0; i < output_.size(); ++i) {
    errors_[i] = target.Values()[i] + output_[i] * -1.0;
  }
  const double* errors = errors_.data();
  unsigned count = static_cast<unsigned>(errors_.size());
  // l-- > 0 runs l from LayerCount-1 down to 0 without unsigned wrap-around. Each layer's returned
  // error terms, with count equal to that layer's size, feed the layer below.
  for (unsigned l = arithmetic_.LayerCount(); l-- > 0;) {
    if (traceStream_ != nullptr) {
      TextBuilder label;
      label.Add("Training layer ").AddNumber(l).Add(" with error vector ");
      Trace(label.ToString(), Vector(errors, count), Vector());
    }
    errors = arithmetic_.TrainLayer(l, errors, count);
    count = arithmetic_.LayerSize(l);
  }
  arithmetic_.ResetCumulative();
}

Vector NeuralNetwork::TrainLayer(unsigned layer, const Vector& errors) {
  CheckBuilt();
  // A layer past the end fails through Size at an index past the last layer, which throws that
  // list's position error.
  if (layer >= arithmetic_.LayerCount()) topology_.Size(topology_.Count());
  if (traceStream_ != nullptr) {
    TextBuilder label;
    label.Add("Training layer ").AddNumber(layer).Add(" with error vector ");
    Trace(label.ToString(), errors, Vector());
  }
  const double* deltas = arithmetic_.TrainLayer(layer, errors.Values(), errors.Count());
  // The weights in the arrays have changed, so the grid now lags until UpdateNeurons runs.
  neuronsBehind_ = true;
  return Vector(deltas, arithmetic_.LayerSize(layer));
}

void NeuralNetwork::Trace(const String& label, const Vector& first, const Vector& second) const {
  if (traceStream_ == nullptr) return;
  TextBuilder line;
  line.Add(label).Add('\t').Add(first.ToString()).Add('\t').Add(second.ToString()).Add("\r\n");
  traceStream_->Write(line.ToBuffer());
}

AttributeList NeuralNetwork::GetAllMembers(const SerializationParser* parser) const {
  UpdateNeurons();
  // The grid is refreshed first so the written neurons hold the latest weights.
  ObjectList neurons(static_cast<int>(arithmetic_.NeuronCount()));
  neurons.SetOwner(false);  // refers to the grid's neurons while writing
  for (const List<Neuron>& row : neurons_) {
    for (const Neuron& neuron : row) neurons.Add(&neuron);
  }
  AttributeList members;
  members.Add(String(kLayers), topology_.ToString());
  members.Add(String(kNeurons), neurons.Serialize(parser).ToString());
  return members;
}

void NeuralNetwork::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  LayerSizes sizes = LayerSizes::None();
  // Counted wide: sizes whose unsigned sum wraps must not pass for the
  // neurons read (and then build a network of billions of weights).
  unsigned long long neuronCount = 0;
  const NewString layers(members.Find(String(kLayers)).GetValue());
  for (const NewString& piece : layers.Split(NewString(","))) {
    // Each comma-separated piece is one layer size; zero or a negative size is rejected before
    // anything is built.
    const int size = Integer::Parse(String(piece));
    if (size <= 0) {
      throw IncompatibleTypeException(String("Insufficient amount of data to make a layer."));
    }
    sizes.Append(static_cast<unsigned>(size));
    neuronCount += static_cast<unsigned>(size);
  }
  ObjectList read;
  read.Deserialize(parser, members.Find(String(kNeurons)).GetValue(), NeuronFactory::Instance());
  // The count is checked before building, so a mismatch fails without allocating the network.
  if (static_cast<unsigned long long>(read.Count()) != neuronCount) ThrowDoesNotFit();

  // Building into a separate network keeps this one unchanged on any failure. SetTopology gives a
  // grid of the right shape, whose random neurons are then overwritten in order.
  NeuralNetwork built;
  built.SetTopology(sizes);
  List<List<Neuron>>& grid = built.neurons_;
  int k = 0;
  for (List<Neuron>& row : grid) {
    for (Neuron& neuron : row) {
      // Neurons are taken in the same layer-by-layer order GetAllMembers wrote them. An item that
      // is not a Neuron throws.
      const auto* item = dynamic_cast<const Neuron*>(read[k++]);
      if (item == nullptr) ThrowDoesNotFit();
      neuron = *item;
    }
  }
  // Checks every neuron read against the layer fan-outs before anything is committed to this
  // network.
  built.LoadArithmetic(grid);
  topology_ = built.topology_;
  neurons_ = std::move(built.neurons_);
  arithmetic_ = std::move(built.arithmetic_);
  output_ = std::move(built.output_);
  errors_ = std::move(built.errors_);
  neuronsBehind_ = false;
}

}  // namespace kw
