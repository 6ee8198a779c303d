/*
 * Implements one sigmoid neuron's state, its per-neuron steps and its serialization. Activation
 * and Learn take their formulas from NetworkArithmetic's static functions. Activate adds its
 * inputs to tempCummAct_, which keeps accumulating until Reset. Learn checks the lengths, then
 * hands NetworkArithmetic pointers into the neuron's own vectors, so the bias, synapses and
 * previous change are updated in place. GetAllMembers and SetAllMembers write and read the seven
 * fields under fixed keys.
 */
#include "learning/Neuron.h"

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/Integer.h"
#include "learning/NetworkArithmetic.h"
#include "foundation/RandomGenerator.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kBias = "Bias";
constexpr const char* kLearningRate = "LearningRate";
constexpr const char* kTempCummAct = "TempCummAct";
constexpr const char* kIsInput = "IsInput";
constexpr const char* kIsOutput = "IsOutput";
constexpr const char* kPreviousWeightChange = "PreviousWeightChange";
constexpr const char* kSynapses = "Synapses";

// SetAllMembers reads a flag back as set only when its text parses to 1; any other number reads as
// false.
String FlagText(bool flag) { return String(flag ? "1" : "0"); }

}  // namespace

Neuron::Neuron() : bias_(RandomGenerator<double>().Next(200.0) - 100.0) {}

Neuron::Neuron(const Vector& synapses, double bias, bool isInput, bool isOutput) : Neuron() {
  synapses_ = synapses;
  bias_ = bias;
  isInput_ = isInput;
  isOutput_ = isOutput;
}

Neuron& Neuron::operator=(const Neuron& other) {
  if (this == &other) return *this;
  isInput_ = other.isInput_;
  isOutput_ = other.isOutput_;
  // Assigning through the List<double> base copies only the vectors' element lists.
  previousWeightChange_.List<double>::operator=(other.previousWeightChange_);
  tempCummAct_ = other.tempCummAct_;
  bias_ = other.bias_;
  synapses_.List<double>::operator=(other.synapses_);
  learningRate_ = other.learningRate_;
  return *this;
}

double Neuron::Activation() const {
  return NetworkArithmetic::Activation(isInput_, bias_, tempCummAct_);
}

Vector Neuron::Activate(const List<double>& inputs) {
  double sum = 0.0;
  // Inputs are summed first and then added, so inputs 0.2 and 0.3 add 0.5 to tempCummAct_.
  for (double input : inputs) sum += input;
  tempCummAct_ += sum;
  return synapses_ * Activation();
}

double Neuron::Learn(const Vector& errors) {
  const unsigned count = synapses_.Count();
  // Input neurons skip this check, since their error term is not computed from a dot product.
  if (!isInput_ && errors.Count() != count) {
    throw IncompatibleTypeException(String("Vector lengths must be the same for dot products."));
  }
  const bool hasPrevious = !previousWeightChange_.IsEmpty();
  // Output neurons never move their synapses, so only other neurons need errors to match, and a
  // previous change that is either empty or full length.
  if (!isOutput_ && (errors.Count() != count ||
                     (hasPrevious && previousWeightChange_.Count() != count))) {
    throw IncompatibleTypeException(
        String("Different size vectors during a call to Vector::operator+()"));
  }
  // On the first step the previous change starts as zeros, so the momentum term adds nothing.
  if (!isOutput_ && !hasPrevious) previousWeightChange_ = Vector(0.0, count);
  bool updated = hasPrevious;
  // Pointers into the neuron's own bias, synapses and previous change let the shared routine
  // update them directly.
  return NetworkArithmetic::Learn(errors.Values(), count, Activation(), learningRate_, isInput_,
                                  isOutput_, bias_, synapses_.Values(),
                                  previousWeightChange_.Values(), updated);
}

bool Neuron::operator==(const Neuron&) const {
  // All three operators always throw.
  throw NotImplementedException(String("Operator == not implemented in Neuron."));
}

Neuron Neuron::operator+(const Neuron&) const {
  throw NotImplementedException(String("Operator + not implemented in Neuron."));
}

Neuron& Neuron::operator+=(const Neuron&) {
  throw NotImplementedException(String("Operator += not implemented in Neuron."));
}

Neuron::operator NewString() const { return NewString(Serialize().ToString()); }

AttributeList Neuron::GetAllMembers(const SerializationParser* parser) const {
  AttributeList members;
  members.Add(String(kBias), Double::ToString(bias_));
  members.Add(String(kLearningRate), Double::ToString(learningRate_));
  members.Add(String(kTempCummAct), Double::ToString(tempCummAct_));
  members.Add(String(kIsInput), FlagText(isInput_));
  members.Add(String(kIsOutput), FlagText(isOutput_));
  members.Add(String(kPreviousWeightChange), previousWeightChange_.Serialize(parser).ToString());
  members.Add(String(kSynapses), synapses_.Serialize(parser).ToString());
  return members;
}

void Neuron::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  bias_ = Double::Parse(members.Find(String(kBias)).GetValue());
  learningRate_ = Double::Parse(members.Find(String(kLearningRate)).GetValue());
  tempCummAct_ = Double::Parse(members.Find(String(kTempCummAct)).GetValue());
  // A flag is parsed as an integer and counts as set only when it equals 1.
  isInput_ = Integer::Parse(members.Find(String(kIsInput)).GetValue()) == 1;
  isOutput_ = Integer::Parse(members.Find(String(kIsOutput)).GetValue()) == 1;
  previousWeightChange_.Deserialize(parser, members.Find(String(kPreviousWeightChange)).GetValue());
  synapses_.Deserialize(parser, members.Find(String(kSynapses)).GetValue());
}

}  // namespace kw
