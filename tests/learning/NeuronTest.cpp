/*
 * Checks Neuron arithmetic and bookkeeping. Each test builds a neuron from a synapse vector, a
 * bias and input/output flags, feeds it a summed activation or error vectors, and reads back the
 * bias, synapses, last weight change and summed input. The learning tests trace the default rate
 * 0.4 and a 0.8 momentum through worked numbers. The failure tests show that vectors of the wrong
 * size leave a neuron unchanged. The last tests cover copying, serialization, flag parsing,
 * unsupported operators and the factory that hands out one Neuron prototype for any key.
 */
#include "learning/Neuron.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "learning/NeuronFactory.h"
#include "foundation/RandomGenerator.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// An input neuron returns its summed input unchanged, so 5 stays 5. Hidden neurons are expected to
// saturate: a bias plus sum of 46 gives exactly 1.0, -46 gives 0.0, and 0 gives 0.5.
TEST(NeuronTest, ActivationPassesInputsThroughAndClampsTheOthers) {
  Neuron input(VectorOf({1.0}), 30.0, true, false);
  input.SetTempCummAct(5.0);
  EXPECT_EQ(5.0, input.Activation());
  struct Case {
    double bias, sum, activation;
  } cases[] = {{40.0, 6.0, 1.0}, {-40.0, -6.0, 0.0}, {3.0, -3.0, 0.5}};
  for (const Case& c : cases) {
    // The trace shows bias plus sum (46, -46 or 0), which is the value that picks the expected
    // activation.
    SCOPED_TRACE(c.bias + c.sum);
    Neuron hidden(VectorOf({1.0}), c.bias, false, false);
    hidden.SetTempCummAct(c.sum);
    EXPECT_EQ(c.activation, hidden.Activation());
  }
}

TEST(NeuronTest, ActivateAddsTheInputsAndWeighsTheActivation) {
  Neuron hidden(VectorOf({2.0, -1.0}), 0.0, false, false);
  // Inputs 0.5 and -0.5 add to 0, so the activation is 0.5. Each synapse is scaled by it: 2.0
  // becomes 1.0 and -1.0 becomes -0.5.
  Vector out = hidden.Activate(List<double>{0.5, -0.5});
  EXPECT_EQ(0.0, hidden.GetTempCummAct());
  EXPECT_TRUE(out == VectorOf({1.0, -0.5}));
  // The sum carries over between calls, so 0 plus 1.5 gives 1.5; only Reset sets it back to 0.
  hidden.Activate(List<double>{1.5});
  EXPECT_EQ(1.5, hidden.GetTempCummAct());
  hidden.Reset();
  EXPECT_EQ(0.0, hidden.GetTempCummAct());
}

TEST(NeuronTest, OutputNeuronLearnsItsBiasOnly) {
  Neuron output(VectorOf({1.0}), 0.0, false, true);  // activation 0.5
  // With activation 0.5 and error 0.2, Learn returns 0.05 and the bias moves by 0.4 times that,
  // which is 0.02. An output neuron's synapses and momentum stay untouched.
  EXPECT_DOUBLE_EQ(0.05, output.Learn(VectorOf({0.2})));
  EXPECT_DOUBLE_EQ(0.02, output.GetBias());
  EXPECT_TRUE(output.GetSynapses() == VectorOf({1.0}));
  EXPECT_TRUE(output.GetPreviousWeightChange().IsEmpty());
}

TEST(NeuronTest, SecondStepAddsEightTenthsOfTheFirstChange) {
  Neuron hidden(VectorOf({0.1, -0.2}), 0.0, false, false);  // activation 0.5
  const Vector errors = VectorOf({0.4, -0.8});
  hidden.Learn(errors);
  const Vector first = hidden.GetPreviousWeightChange();
  // The first change is error times rate times activation. With 0.4 × 0.5 = 0.2, the errors {0.4,
  // -0.8} give {0.08, -0.16}.
  EXPECT_TRUE(first == errors * (0.4 * 0.5));  // no momentum yet
  const Vector afterFirst = hidden.GetSynapses();
  // The activation is read again after the first step instead of assuming it is still 0.5.
  const double a = hidden.Activation();
  hidden.Learn(errors);
  const Vector second = hidden.GetPreviousWeightChange();
  // The second change adds 0.8 of the first as momentum, and the synapses move by exactly that
  // change.
  EXPECT_TRUE(second == errors * (0.4 * a) + first * 0.8);
  EXPECT_TRUE(hidden.GetSynapses() == afterFirst + second);
}

TEST(NeuronTest, InputNeuronKeepsItsBiasButLearnsItsSynapses) {
  Neuron input(VectorOf({0.5}), 7.0, true, false);
  input.SetTempCummAct(2.0);
  // An input neuron returns 0 and keeps bias 7. Its synapse update uses the summed input 2.0 as
  // the activation: 0.5 + 0.25 × 0.8 = 0.7.
  EXPECT_EQ(0.0, input.Learn(VectorOf({0.25})));
  EXPECT_EQ(7.0, input.GetBias());
  EXPECT_TRUE(input.GetSynapses() == VectorOf({0.5 + 0.25 * (0.4 * 2.0)}));
}

TEST(NeuronTest, ErrorsThatDoNotFitFailBeforeAnythingChanges) {
  Neuron hidden(VectorOf({0.1, 0.2}), 0.3, false, false);
  // A hidden neuron fails in the dot product and an input neuron fails in vector addition. In both
  // cases the bias, synapses and momentum stay as they were.
  EXPECT_EQ("IncompatibleTypeException  -  Vector lengths must be the same for dot products.",
            FailureOf([&] { hidden.Learn(VectorOf({1.0})); }));
  Neuron input(VectorOf({0.1, 0.2}), 0.3, true, false);
  EXPECT_EQ(
      "IncompatibleTypeException  -  Different size vectors during a call to Vector::operator+()",
      FailureOf([&] { input.Learn(VectorOf({1.0})); }));
  EXPECT_EQ(0.3, hidden.GetBias());
  EXPECT_TRUE(hidden.GetSynapses() == VectorOf({0.1, 0.2}));
  EXPECT_TRUE(input.GetPreviousWeightChange().IsEmpty());
}

TEST(NeuronTest, DefaultNeuronDrawsItsBias) {
  // Seeding with 77 twice makes the neuron's bias draw repeat the expected one: a draw of up to
  // 200, shifted down by 100.
  std::srand(77);
  const double expected = RandomGenerator<double>().Next(200.0) - 100.0;
  std::srand(77);
  Neuron neuron;
  EXPECT_EQ(expected, neuron.GetBias());
  EXPECT_EQ(0.4, neuron.GetLearningRate());
  EXPECT_EQ(0u, neuron.SynapseCount());
  EXPECT_FALSE(neuron.GetIsInput());
  EXPECT_FALSE(neuron.GetIsOutput());
}

TEST(NeuronTest, AssignmentCopiesTheNumbersButNotTheName) {
  Neuron source(VectorOf({1.0, 2.0}), 0.5, true, false);
  source.Learn(VectorOf({0.1, 0.1}));
  source.SetTempCummAct(3.0);
  source.SetLearningRate(0.25);
  source.SetName(String("source"));
  Neuron target;
  target.SetName(String("target"));
  // Assignment copies synapses, momentum, bias, summed input, rate and flags, but the target keeps
  // its own name.
  target = source;
  EXPECT_EQ("target", StdText(target.GetName()));
  EXPECT_TRUE(target.GetSynapses() == source.GetSynapses());
  EXPECT_TRUE(target.GetPreviousWeightChange() == source.GetPreviousWeightChange());
  EXPECT_EQ(0.5, target.GetBias());
  EXPECT_EQ(3.0, target.GetTempCummAct());
  EXPECT_EQ(0.25, target.GetLearningRate());
  EXPECT_TRUE(target.GetIsInput());
}

TEST(NeuronTest, SerializedNeuronReadsBackBitForBit) {
  Neuron neuron(VectorOf({0.1, -0.3}), 1.0 / 3.0, false, false);
  neuron.Learn(VectorOf({0.7, 0.01}));
  neuron.SetTempCummAct(-2.0 / 7.0);
  neuron.SetLearningRate(0.123456789);
  Neuron read;
  // Values such as 1/3, -2/7 and 0.123456789 have no short decimal form, so exact equality after
  // reading back shows the text keeps every bit.
  read.Deserialize(neuron.Serialize());
  EXPECT_TRUE(read.GetSynapses() == neuron.GetSynapses());
  EXPECT_TRUE(read.GetPreviousWeightChange() == neuron.GetPreviousWeightChange());
  EXPECT_EQ(neuron.GetBias(), read.GetBias());
  EXPECT_EQ(neuron.GetTempCummAct(), read.GetTempCummAct());
  EXPECT_EQ(neuron.GetLearningRate(), read.GetLearningRate());
  EXPECT_FALSE(read.GetIsInput());
  // NewString of a neuron yields the same text as its serialized form.
  EXPECT_EQ(StdText(String(NewString(neuron))), StdText(neuron.Serialize().ToString()));
}

TEST(NeuronTest, FlagsAreSetOnlyByTheIntegerOne) {
  Neuron neuron(VectorOf({1.0}), 0.0, true, true);
  AttributeList members = neuron.GetAllMembers(nullptr);
  // Flags are written as integer text, with "1" meaning set.
  EXPECT_EQ("1", StdText(members.Find(String("IsInput")).GetValue()));
  // The later values are the ones read: "2" clears IsInput, while "01" still counts as one and
  // sets IsOutput.
  members.Add(String("IsInput"), String("2"));
  members.Add(String("IsOutput"), String("01"));
  Neuron read;
  read.SetAllMembers(members, nullptr);
  EXPECT_FALSE(read.GetIsInput());
  EXPECT_TRUE(read.GetIsOutput());
}

TEST(NeuronTest, OperatorsAreNotSupported) {
  Neuron a(VectorOf({1.0}), 0.0, false, false), b(VectorOf({1.0}), 0.0, false, false);
  // Comparison, + and += each throw NotImplementedException, with the operator named in the
  // message.
  EXPECT_EQ("NotImplementedException  -  Operator == not implemented in Neuron.",
            FailureOf([&] { (void)(a == b); }));
  EXPECT_EQ("NotImplementedException  -  Operator + not implemented in Neuron.",
            FailureOf([&] { a + b; }));
  EXPECT_EQ("NotImplementedException  -  Operator += not implemented in Neuron.",
            FailureOf([&] { a += b; }));
}

TEST(NeuronFactoryTest, MakesFeedForwardNeuronsForAnyKey) {
  NeuronFactory& factory = NeuronFactory::Instance();
  EXPECT_EQ("NeuronFactory", StdText(factory.GetFactoryName()));
  // Any key, known or not, yields the same Neuron prototype, named FeedForward.
  Serializable* prototype = factory.Get(String("FeedForward"));
  ASSERT_NE(nullptr, dynamic_cast<Neuron*>(prototype));
  EXPECT_EQ("FeedForward", StdText(prototype->GetName()));
  EXPECT_EQ(prototype, factory.Get(String("Nope")));
  Neuron neuron(VectorOf({0.5}), 0.25, true, false);
  // Building from serialized text yields a new Neuron that the caller owns through the unique_ptr.
  std::unique_ptr<Serializable> made = factory.CreateFromSerialized(neuron.Serialize());
  auto* read = dynamic_cast<Neuron*>(made.get());
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(0.25, read->GetBias());
}

}  // namespace
}  // namespace kw
