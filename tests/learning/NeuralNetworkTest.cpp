/*
 * Tests the neural network against a step-by-step reference network, and on its own. It covers the
 * flat weight layout of each neuron, topology changes that fail without touching the network, and
 * bit-for-bit agreement of tests, activations, training, momentum and cumulative sums. It also
 * covers serialization round trips, refused neuron data, trace output and independent copies.
 * ToSizes converts plain size lists, SameNeurons compares every neuron field, and CapturingStream
 * records trace text.
 */
#include "learning/NeuralNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/OutputStream.h"
#include "serialization/AttributeList.h"
#include "tests/testing/ReferenceNetwork.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

LayerSizes ToSizes(const std::vector<unsigned>& sizes) {
  // Starting from None keeps only the given sizes, where a default LayerSizes would already hold
  // 33,16,33.
  LayerSizes topology = LayerSizes::None();
  for (unsigned size : sizes) topology.Append(size);
  return topology;
}

// Every field of every neuron of the network against the reference.
::testing::AssertionResult SameNeurons(const ReferenceNetwork& reference,
                                       const NeuralNetwork& network) {
  List<List<Neuron>> grid = network.GetNeurons();
  // Fields are compared in order, and the first mismatch ends the check with a message that names
  // the neuron and its layer.
  if (grid.Count() != reference.layers.size()) return ::testing::AssertionFailure() << "rows";
  for (size_t l = 0; l < reference.layers.size(); ++l) {
    const List<Neuron>& row = grid.Data()[l];
    if (row.Count() != reference.layers[l].size()) return ::testing::AssertionFailure() << "row " << l;
    for (size_t j = 0; j < row.Count(); ++j) {
      const Neuron& neuron = row.Data()[j];
      const auto& expected = reference.layers[l][j];
      auto result = SameBits(expected.synapses, ToValues(neuron.GetSynapses()));
      if (result) result = SameBits(expected.previousWeightChange, ToValues(neuron.GetPreviousWeightChange()));
      if (result) result = SameBits({expected.bias, expected.tempCummAct, expected.learningRate},
                                    {neuron.GetBias(), neuron.GetTempCummAct(), neuron.GetLearningRate()});
      if (result && (expected.isInput != neuron.GetIsInput() || expected.isOutput != neuron.GetIsOutput())) {
        result = ::testing::AssertionFailure() << "flags";
      }
      if (!result) return result << " (neuron " << j << " of layer " << l << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Collects what is written to it.
class CapturingStream : public OutputStream {
 public:
  Buffer Write(const Buffer& data) override {
    text += StdText(data);
    // Records the text and hands the same data back as written.
    return data;
  }
  std::string text;
};

class NeuralNetworkTest : public ::testing::Test {
 protected:
  Values RandomValues(size_t count, double low, double high) {
    return test::RandomValues(engine_, count, low, high);
  }

  // A fixed seed makes the random weights repeat on every run.
  std::mt19937_64 engine_{7};
};

TEST_F(NeuralNetworkTest, WeightLayoutOfTwoInputsAndOneOutput) {
  const double a = 0.1, b = 0.2, c = 0.3, d = 0.4, e = 0.5, f = 0.6;
  // The second list carries a seventh value, to show that weights beyond the six needed are not
  // read.
  for (const Values& weights : {Values{a, b, c, d, e, f}, Values{a, b, c, d, e, f, 0.7}}) {
    SCOPED_TRACE(weights.size());
    NeuralNetwork network;
    network.SetTopology(LayerSizes{2, 1}, ToVector(weights));
    List<List<Neuron>> grid = network.GetNeurons();
    ASSERT_EQ(2u, grid.Count());
    const Neuron* inputs = grid.Data()[0].Data();
    const Neuron& output = grid.Data()[1].Data()[0];
    // Each input neuron reads its synapses, one per output, and then its bias: a, b for the first
    // and c, d for the second. The output neuron reads e, then its bias f.
    EXPECT_TRUE(SameBits({a}, ToValues(inputs[0].GetSynapses())));
    EXPECT_EQ(b, inputs[0].GetBias());
    EXPECT_TRUE(SameBits({c}, ToValues(inputs[1].GetSynapses())));
    EXPECT_EQ(d, inputs[1].GetBias());
    EXPECT_TRUE(inputs[0].GetIsInput() && !inputs[0].GetIsOutput());
    EXPECT_TRUE(SameBits({1.0}, ToValues(output.GetSynapses())));  // E is never read
    EXPECT_EQ(f, output.GetBias());
    EXPECT_TRUE(output.GetIsOutput() && !output.GetIsInput());
    // A new neuron starts with a learning rate of 0.4 and no momentum.
    EXPECT_EQ(0.4, output.GetLearningRate());
    EXPECT_TRUE(output.GetPreviousWeightChange().IsEmpty());
    EXPECT_TRUE(SameBits({a, b, c, d, 1.0, f}, ToValues(network.GetWeights())));
  }
}

TEST_F(NeuralNetworkTest, TooFewWeightsFailAndLeaveTheNetworkAsItWas) {
  NeuralNetwork network;
  network.SetTopology(LayerSizes{2, 1}, ToVector({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { network.SetTopology(LayerSizes{2, 1}, ToVector({1, 2, 3, 4, 5})); }));
  EXPECT_EQ("IncompatibleTypeException  -  You need at least 2 layers to make a Neural Network",
            FailureOf([&] { network.SetTopology(LayerSizes{5}); }));
  EXPECT_EQ("IncompatibleTypeException  -  Insufficient amount of data to make a layer.",
            FailureOf([&] { network.SetTopology(LayerSizes{2, 0, 1}); }));
  // After all three failures the network keeps its 2,1 topology and its earlier weights.
  EXPECT_EQ("2,1", StdText(network.GetTopology().ToString()));
  EXPECT_TRUE(SameBits({0.1, 0.2, 0.3, 0.4, 1.0, 0.6}, ToValues(network.GetWeights())));
}

TEST_F(NeuralNetworkTest, WeightsReadOutBuildTheSameNetwork) {
  std::srand(21);
  NeuralNetwork network;
  network.SetTopology(LayerSizes());
  Vector weights = network.GetWeights();
  ASSERT_EQ(1171u, weights.Count());
  // Every second weight from offset 1105 is an output neuron's synapse, fixed at 1.0.
  for (unsigned j = 0; j < 33; ++j) EXPECT_EQ(1.0, weights.At(561 + 544 + 2 * j));
  for (unsigned i = 0; i < 561 + 544; ++i) {
    // Random weights of the first two layers lie between -0.2 and 0.2.
    ASSERT_GE(weights.At(i), -0.2);
    ASSERT_LE(weights.At(i), 0.2);
  }
  NeuralNetwork rebuilt;
  rebuilt.SetTopology(LayerSizes(), weights);
  EXPECT_TRUE(SameBits(ToValues(weights), ToValues(rebuilt.GetWeights())));
  // The 33 + 16 + 33 layers give 82 neurons.
  EXPECT_EQ(82, rebuilt.GetAllNeurons().Count());
}

// The fast path against the step-by-step network on random networks: the
// same outputs, errors, weights, momentum and sums, bit for bit.
TEST_F(NeuralNetworkTest, MatchesTheStepByStepNetworkBitForBit) {
  const std::vector<std::vector<unsigned>> topologies = {
      {2, 1}, {3, 5, 2}, {33, 16, 33}, {4, 7, 3, 6}, {1, 1}, {6, 2, 9, 2, 6}};
  for (const auto& sizes : topologies) {
    for (double spread : {0.2, 3.0, 50.0}) {
      SCOPED_TRACE(::testing::Message() << sizes.size() << " layers from " << sizes[0]
                                        << ", spread " << spread);
      NeuralNetwork network;
      // The first SetTopology only tells how many weights to draw. The second loads those random
      // weights.
      network.SetTopology(ToSizes(sizes));
      Values weights = RandomValues(network.GetWeights().Count(), -spread, spread);
      network.SetTopology(ToSizes(sizes), ToVector(weights));
      ReferenceNetwork reference;
      reference.Build(sizes, weights);
      ASSERT_TRUE(SameNeurons(reference, network));
      for (int round = 0; round < 5; ++round) {
        Vector input = ToVector(RandomValues(sizes.front(), -spread, spread));
        Vector target = ToVector(RandomValues(sizes.back(), 0.0, 1.0));
        // A test that keeps its sums, one that adds to them and resets.
        ASSERT_EQ(reference.Test(ToValues(input), ToValues(target), false),
                  network.Test(input, target, false));
        // A test that keeps its sums must leave every neuron, sums included, as in the reference.
        ASSERT_TRUE(SameNeurons(reference, network));
        ASSERT_EQ(reference.Test(ToValues(input), ToValues(target), true),
                  network.Test(input, target, true));
        ASSERT_TRUE(SameBits(reference.Activate(ToValues(input)), ToValues(network.Activate(input))));
        reference.Train(ToValues(input), ToValues(target));
        network.Train(input, target);
        ASSERT_TRUE(SameNeurons(reference, network));
        ASSERT_TRUE(SameBits(reference.Weights(), ToValues(network.GetWeights())));
      }
      // A pass whose sums are kept, then a learning step on top of them.
      Vector input = ToVector(RandomValues(sizes.front(), -spread, spread));
      Vector target = ToVector(RandomValues(sizes.back(), 0.0, 1.0));
      reference.Test(ToValues(input), ToValues(target), false);
      network.Test(input, target, false);
      reference.Train(ToValues(input), ToValues(target));
      network.Train(input, target);
      ASSERT_TRUE(SameNeurons(reference, network));
    }
  }
}

TEST_F(NeuralNetworkTest, TrainingMovesTheOutputTowardsTheTargetAndClearsTheSums) {
  std::srand(5);
  NeuralNetwork network;
  network.SetTopology(LayerSizes{4, 3, 4});
  Vector input = ToVector({0.9, 0.1, 0.8, 0.2});
  const double before = network.Test(input, input, true);
  network.Train(input, input);
  EXPECT_LT(network.Test(input, input, true), before);
  Vector output = network.Activate(input);
  // Neither tests that reset, nor training, nor Activate leave a cumulative sum behind.
  for (const List<Neuron>& row : network.GetNeurons()) {
    for (const Neuron& neuron : row) ASSERT_EQ(0.0, neuron.GetTempCummAct());
  }
  EXPECT_EQ(4u, output.Count());
}

TEST_F(NeuralNetworkTest, ATestThatKeepsItsSumsChangesTheNextActivation) {
  std::srand(8);
  NeuralNetwork first;
  first.SetTopology(LayerSizes{3, 2, 3});
  NeuralNetwork second(first);
  Vector input = ToVector({0.5, -0.5, 0.25});
  first.Activate(input);
  Vector twice = first.Activate(input);
  second.Test(input, input, false);
  Vector carried = second.Activate(input);
  // Sums kept by the test change the next activation.
  EXPECT_FALSE(SameBits(ToValues(twice), ToValues(carried)));
  // After that activation both networks give the same output again.
  EXPECT_TRUE(SameBits(ToValues(first.Activate(input)), ToValues(second.Activate(input))));
  // ResetNeurons drops what a kept test left behind.
  second.Test(input, input, false);
  second.ResetNeurons();
  for (const List<Neuron>& row : second.GetNeurons()) {
    for (const Neuron& neuron : row) ASSERT_EQ(0.0, neuron.GetTempCummAct());
  }
  EXPECT_TRUE(SameBits(ToValues(first.Activate(input)), ToValues(second.Activate(input))));
}

TEST_F(NeuralNetworkTest, InputsAndTargetsThatDoNotFitFailBeforeAnythingChanges) {
  std::srand(9);
  NeuralNetwork network;
  network.SetTopology(LayerSizes{3, 2, 2});
  const Values weights = ToValues(network.GetWeights());
  Vector input = ToVector({0.1, 0.2, 0.3});
  const Values expected = ToValues(network.Activate(input));
  const std::string differentSize =
      "IncompatibleTypeException  -  Different size vectors during a call to Vector::operator+()";
  // A target of one value against two outputs fails on the vector sizes, as does a target of
  // three.
  EXPECT_EQ(differentSize, FailureOf([&] { network.Train(input, ToVector({1.0})); }));
  EXPECT_EQ(differentSize, FailureOf([&] { network.Test(input, ToVector({1.0, 2.0, 3.0}), false); }));
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { network.Activate(ToVector({0.1, 0.2})); }));
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.",
            FailureOf([&] { network.Activate(Vector()); }));
  // Weights and activations are compared afterwards, to show that no failing call changed the
  // network.
  EXPECT_TRUE(SameBits(weights, ToValues(network.GetWeights())));
  EXPECT_TRUE(SameBits(expected, ToValues(network.Activate(input))));
  // Extra input values are not read.
  EXPECT_TRUE(SameBits(expected, ToValues(network.Activate(ToVector({0.1, 0.2, 0.3, 9.0})))));
}

TEST_F(NeuralNetworkTest, ANetworkWithoutNeuronsRefusesToWork) {
  NeuralNetwork network;
  // A default network already reports 33,16,33, yet holds no weights until SetTopology is called.
  EXPECT_EQ("33,16,33", StdText(network.GetTopology().ToString()));
  EXPECT_EQ(0u, network.GetWeights().Count());
  EXPECT_EQ("NotInitializedException  -  The NeuralNetwork has no neurons until its topology is set.",
            FailureOf([&] { network.Activate(Vector(0.0, 33)); }));
}

TEST_F(NeuralNetworkTest, SerializedNetworkReadsBackBitForBit) {
  std::srand(31);
  NeuralNetwork network;
  network.SetTopology(LayerSizes{5, 4, 5});
  Vector input = ToVector({0.1, 0.9, 0.3, 0.7, 0.5});
  for (int i = 0; i < 3; ++i) network.Train(input, input);
  network.Test(input, input, false);  // sums left in place are written too
  String text = network.Serialize();
  ReferenceNetwork expected;
  expected.sizes = {5, 4, 5};
  for (const List<Neuron>& row : network.GetNeurons()) {
    expected.layers.emplace_back();
    for (const Neuron& neuron : row) {
      test::ReferenceNeuron copy;
      copy.synapses = ToValues(neuron.GetSynapses());
      copy.previousWeightChange = ToValues(neuron.GetPreviousWeightChange());
      copy.bias = neuron.GetBias();
      copy.tempCummAct = neuron.GetTempCummAct();
      copy.learningRate = neuron.GetLearningRate();
      copy.isInput = neuron.GetIsInput();
      copy.isOutput = neuron.GetIsOutput();
      expected.layers.back().push_back(copy);
    }
  }
  // These make sure the written text carries both kept sums and momentum, so the round trip is
  // tested on them.
  ASSERT_NE(0.0, expected.layers[1][0].tempCummAct);
  ASSERT_FALSE(expected.layers[0][0].previousWeightChange.empty());

  // Reading draws random weights first; whatever they are, every neuron is
  // then overwritten.
  for (unsigned seed : {1u, 2u}) {
    std::srand(seed);
    NeuralNetwork read;
    read.Deserialize(text);
    EXPECT_EQ("5,4,5", StdText(read.GetTopology().ToString()));
    EXPECT_TRUE(SameNeurons(expected, read));
    EXPECT_EQ(StdText(text), StdText(read.Serialize()));
    // Momentum and sums carry on as in the original.
    NeuralNetwork original(network);
    original.Train(input, input);
    read.Train(input, input);
    EXPECT_TRUE(SameBits(ToValues(original.GetWeights()), ToValues(read.GetWeights())));
  }
}

TEST_F(NeuralNetworkTest, NeuronsThatDoNotFitTheLayersAreRefused) {
  std::srand(4);
  NeuralNetwork small;
  small.SetTopology(LayerSizes{2, 2});
  NeuralNetwork other;
  other.SetTopology(LayerSizes{2, 3});
  AttributeList members = other.GetAllMembers(nullptr);
  // The other network has layers 2 and 3, so it gives 5 neurons, and a later Add replaces an
  // earlier Layers value.
  members.Add(String("Layers"), String("2,2"));  // 4 neurons read, 5 given
  const std::string refused =
      "IncompatibleTypeException  -  The neurons do not fit the layers of the NeuralNetwork.";
  EXPECT_EQ(refused, FailureOf([&] { small.SetAllMembers(members, nullptr); }));
  members.Add(String("Layers"), String("3,2"));  // 5 neurons, but with 3 and 1 synapses
  EXPECT_EQ(refused, FailureOf([&] { small.SetAllMembers(members, nullptr); }));
  // Sizes whose 32-bit sum wraps to the 4 neurons given.
  members = small.GetAllMembers(nullptr);
  members.Add(String("Layers"), String("2147483647,2147483647,6"));
  EXPECT_EQ(refused, FailureOf([&] { small.SetAllMembers(members, nullptr); }));
  members.Add(String("Layers"), String("2,-3"));
  // A negative size is refused as a layer with too little data.
  EXPECT_EQ("IncompatibleTypeException  -  Insufficient amount of data to make a layer.",
            FailureOf([&] { small.SetAllMembers(members, nullptr); }));
  EXPECT_EQ("2,2", StdText(small.GetTopology().ToString()));
  // The network keeps 2,2 and its 2*2 + 2 + 2 + 2 = 10 weights through all four refusals.
  EXPECT_EQ(10u, small.GetWeights().Count());
}

TEST_F(NeuralNetworkTest, TraceLinesShowInputsOutputsAndErrors) {
  NeuralNetwork network;
  network.SetTopology(LayerSizes{2, 1}, ToVector({0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
  CapturingStream trace;
  network.SetTraceStream(&trace);
  network.Activate(ToVector({1.0, 2.0}));
  // With every weight zero the output neuron's sum is 0, so it gives 0.5. The line lists the
  // inputs and the output, separated by tabs and ending in CR LF.
  EXPECT_EQ("Activation:\t1,2\t0.5\r\n", trace.text);
  trace.text.clear();
  network.Train(ToVector({1.0, 2.0}), ToVector({0.75}));
  // The output error 0.25, then the output neuron's error term 0.5 * 0.5 * 0.25.
  EXPECT_EQ("Training layer 1 with error vector \t0.25\t\r\nTraining layer 0 with error vector "
            "\t0.0625\t\r\n",
            trace.text);
  trace.text.clear();
  NeuralNetwork copy(network);
  // A copy does not take over the trace stream.
  EXPECT_EQ(nullptr, copy.GetTraceStream());
  network.SetTraceStream(nullptr);
  network.Activate(ToVector({1.0, 2.0}));
  // Setting the stream to null stops tracing.
  EXPECT_EQ("", trace.text);
}

TEST_F(NeuralNetworkTest, CopiesAreIndependent) {
  std::srand(12);
  NeuralNetwork original;
  original.SetTopology(LayerSizes{3, 3, 3});
  NeuralNetwork copy(original);
  Vector input = ToVector({1.0, 0.0, 1.0});
  copy.Train(input, input);
  // Training the copy leaves the original's weights untouched.
  EXPECT_FALSE(SameBits(ToValues(original.GetWeights()), ToValues(copy.GetWeights())));
  NeuralNetwork assigned;
  assigned = copy;
  // Assignment copies the weights and the topology.
  EXPECT_TRUE(SameBits(ToValues(copy.GetWeights()), ToValues(assigned.GetWeights())));
  EXPECT_EQ("3,3,3", StdText(assigned.GetTopology().ToString()));
}

}  // namespace
}  // namespace kw
