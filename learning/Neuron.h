#pragma once

// A sigmoid neuron of a feed-forward network. The weights live in the sending
// neuron: Synapses holds the weight to each neuron of the next layer, so a
// neuron's output is a vector (its synapses times its activation). An output
// neuron has the single synapse 1.0.
//
// The net input accumulates in TempCummAct across Activate calls until Reset;
// the activation is computed from it when asked:
//
//   Neuron hidden(Vector(0.5, 3), 0.1, false, false);
//   Vector out = hidden.Activate(List<double>{0.2, 0.3});   // 3 x 0.5 * a
//   double delta = hidden.Learn(Vector(0.01, 3));
//   hidden.Reset();
//
// Serialized members: "Bias", "LearningRate", "TempCummAct" (Double text),
// "IsInput", "IsOutput" ("1" or "0"), "PreviousWeightChange" and "Synapses"
// (nested Vectors). Not synchronised: one thread at a time.

#include "foundation/NewString.h"
#include "learning/Vector.h"

namespace kw {

class Neuron : public Serializable {
 public:
  // Bias drawn uniformly from [-100, 100] (one draw of the process-wide
  // generator), no synapses, learning rate 0.4, neither input nor output.
  Neuron();
  Neuron(const Neuron& other) = default;
  // The default initialisation (with its draw), then the four given fields.
  Neuron(const Vector& synapses, double bias, bool isInput, bool isOutput);
  ~Neuron() override = default;
  // Copies IsInput, IsOutput, PreviousWeightChange, TempCummAct, Bias,
  // Synapses and LearningRate; the name, type and lifetime stay.
  Neuron& operator=(const Neuron& other);
  Neuron* Clone() const override { return new Neuron(*this); }

  Vector GetSynapses() const { return synapses_; }
  void SetSynapses(const Vector& synapses) { synapses_ = synapses; }
  unsigned SynapseCount() const { return synapses_.Count(); }
  double GetBias() const { return bias_; }
  void SetBias(double bias) { bias_ = bias; }
  double GetLearningRate() const { return learningRate_; }
  void SetLearningRate(double rate) { learningRate_ = rate; }
  bool GetIsInput() const { return isInput_; }
  void SetIsInput(bool isInput) { isInput_ = isInput; }
  bool GetIsOutput() const { return isOutput_; }
  void SetIsOutput(bool isOutput) { isOutput_ = isOutput; }
  // The change the last learning step added to the synapses; empty before
  // the first step.
  Vector GetPreviousWeightChange() const { return previousWeightChange_; }
  void SetPreviousWeightChange(const Vector& change) { previousWeightChange_ = change; }
  // The sum of the inputs since the last Reset.
  double GetTempCummAct() const { return tempCummAct_; }
  void SetTempCummAct(double sum) { tempCummAct_ = sum; }

  // TempCummAct = 0.0.
  void Reset() { tempCummAct_ = 0.0; }
  // TempCummAct for an input neuron; otherwise the logistic function of
  // Bias + TempCummAct, 0.0 below -45 and 1.0 above 45.
  double Activation() const;
  // Adds the sum of inputs (from 0.0) to TempCummAct and returns
  // Synapses * Activation().
  Vector Activate(const List<double>& inputs);
  // One back-propagation step with the next layer's error terms (for an
  // output neuron its own output error): the error term
  // a (1 - a) Dot(errors, Synapses) moves the bias (not for an input neuron),
  // and errors * (LearningRate * a) plus 0.8 times the previous change moves
  // the synapses (not for an output neuron). Returns the error term (0.0 for
  // an input neuron). Lengths that do not fit fail before anything changes:
  // "Vector lengths must be the same for dot products." or "Different size
  // vectors during a call to Vector::operator+()" (IncompatibleTypeException).
  double Learn(const Vector& errors);

  // Not supported: NotImplementedException.
  bool operator==(const Neuron& other) const;
  Neuron operator+(const Neuron& other) const;
  Neuron& operator+=(const Neuron& other);

  // The serialized text.
  operator NewString() const;  // NOLINT: a neuron reads as its text

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 private:
  friend class NeuralNetwork;  // keeps its grid in step with its arithmetic

  Vector previousWeightChange_;
  Vector synapses_;
  double bias_;
  double tempCummAct_ = 0.0;
  double learningRate_ = 0.4;
  bool isInput_ = false;
  bool isOutput_ = false;
};

}  // namespace kw
