/*
 * Checks a flat, index-based arithmetic for neural networks against a step-by-step reference
 * network built from the same random weights. Load copies each reference neuron, numbered row by
 * row, into the arithmetic. Train runs a forward pass, feeds target minus output backwards through
 * TrainLayer one layer at a time, then resets the cumulative sums. The tests compare outputs,
 * parameters, momentum and sums bit for bit, and check that ill-sized error counts fail without
 * changing any parameter, and how the activation clamps.
 */
#include "learning/NetworkArithmetic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/Exception.h"
#include "tests/testing/ReferenceNetwork.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Loads the reference network's neurons into arithmetic of the same shape.
NetworkArithmetic Load(const ReferenceNetwork& reference) {
  NetworkArithmetic arithmetic;
  // Shape comes first: it sizes the arithmetic for the layers that Synapses, SetBias and SetFlags
  // then write into by neuron number.
  arithmetic.Shape(reference.sizes);
  unsigned n = 0;
  for (const auto& row : reference.layers) {
    for (const auto& neuron : row) {
      // Copies raw doubles, so the arithmetic's synapse count for neuron n must match the
      // reference neuron's.
      std::memcpy(arithmetic.Synapses(n), neuron.synapses.data(),
                  neuron.synapses.size() * sizeof(double));
      arithmetic.SetBias(n, neuron.bias);
      arithmetic.SetFlags(n, neuron.isInput, neuron.isOutput);
      ++n;
    }
  }
  return arithmetic;
}

Values Parameters(const NetworkArithmetic& arithmetic) {
  // Copies the arithmetic's flat parameter array so that it can be compared as values.
  return Values(arithmetic.Parameters(), arithmetic.Parameters() + arithmetic.ParameterCount());
}

void ExpectSameBits(const Values& expected, const Values& actual) {
  ASSERT_TRUE(test::SameBits(expected, actual));
}

class NetworkArithmeticTest : public ::testing::Test {
 protected:
  Values RandomValues(size_t count, double low, double high) {
    return test::RandomValues(engine_, count, low, high);
  }
  ReferenceNetwork RandomNetwork(const std::vector<unsigned>& sizes, double spread) {
    size_t count = 0;
    for (size_t l = 0; l < sizes.size(); ++l) {
      // Each layer counts one synapse per neuron of the next layer plus a bias per neuron, and the
      // last layer uses 1 as its next size. For 2,1 that gives 2*1 + 2 + 1*1 + 1 = 6.
      count += sizes[l] * (l + 1 < sizes.size() ? sizes[l + 1] : 1) + sizes[l];
    }
    ReferenceNetwork reference;
    reference.Build(sizes, RandomValues(count, -spread, spread));
    return reference;
  }

  // A fixed seed makes the random networks the same on every run.
  std::mt19937_64 engine_{20240611};
};

// Train as the network does it, on the arithmetic.
void Train(NetworkArithmetic& arithmetic, const Values& input, const Values& target) {
  Values output(arithmetic.OutputCount());
  arithmetic.Propagate(input.data(), output.data(), false);
  Values err = test::Minus(target, output);
  const double* errors = err.data();
  unsigned count = static_cast<unsigned>(err.size());
  // Runs from the last layer down to 0. Each TrainLayer returns one value per neuron of layer l,
  // which becomes the error input of the layer below, so count moves to that layer's size.
  for (unsigned l = arithmetic.LayerCount(); l-- > 0;) {
    errors = arithmetic.TrainLayer(l, errors, count);
    count = arithmetic.LayerSize(l);
  }
  // The step-by-step network clears its sums after training, so the arithmetic must do the same to
  // stay equal.
  arithmetic.ResetCumulative();
}

TEST_F(NetworkArithmeticTest, MatchesTheStepByStepNetworkBitForBit) {
  const std::vector<std::vector<unsigned>> topologies = {
      {2, 1}, {1, 1}, {3, 5, 2}, {33, 16, 33}, {4, 7, 3, 6}, {8, 1, 8}, {5, 9, 9, 9, 5}};
  for (const auto& sizes : topologies) {
    // The larger spreads let weighted sums pass the ±45 bounds where the activation clamps.
    for (double spread : {0.2, 4.0, 60.0}) {
      SCOPED_TRACE(::testing::Message() << "layers " << sizes.size() << " first " << sizes[0]
                                        << " spread " << spread);
      ReferenceNetwork reference = RandomNetwork(sizes, spread);
      NetworkArithmetic arithmetic = Load(reference);
      ExpectSameBits(reference.Weights(), Parameters(arithmetic));
      for (int round = 0; round < 6; ++round) {
        Values input = RandomValues(sizes.front(), -spread, spread);
        Values target = RandomValues(sizes.back(), 0.0, 1.0);
        // A pass that keeps its sums, then one that adds to them and resets.
        Values output(sizes.back());
        arithmetic.Propagate(input.data(), output.data(), false);
        ExpectSameBits(reference.Propagate(input, false), output);
        arithmetic.Propagate(input.data(), output.data(), true);
        ExpectSameBits(reference.Propagate(input, true), output);
        reference.Train(input, target);
        Train(arithmetic, input, target);
        ExpectSameBits(reference.Weights(), Parameters(arithmetic));
        unsigned n = 0;
        for (const auto& row : reference.layers) {
          for (const auto& neuron : row) {
            // Momentum must exist for exactly the neurons whose reference neuron has it, and must
            // match it bit for bit.
            ASSERT_EQ(!neuron.previousWeightChange.empty(), arithmetic.HasPreviousChange(n));
            if (arithmetic.HasPreviousChange(n)) {
              const double* previous = arithmetic.PreviousChange(n);
              ExpectSameBits(neuron.previousWeightChange,
                             Values(previous, previous + arithmetic.SynapseCount(n)));
            }
            // No cumulative sum may survive a training step.
            ASSERT_EQ(0.0, arithmetic.Cumulative(n));
            ++n;
          }
        }
      }
    }
  }
}

TEST_F(NetworkArithmeticTest, LearningStepWithoutAForwardPassUsesThePresentSums) {
  ReferenceNetwork reference = RandomNetwork({3, 4, 2}, 1.0);
  NetworkArithmetic arithmetic = Load(reference);
  Values input = RandomValues(3, -1.0, 1.0);
  Values output(2);
  arithmetic.Propagate(input.data(), output.data(), false);
  reference.Propagate(input, false);
  Values errors = {0.25, -0.5};
  // Layer 1 twice: the second step must see the bias the first one changed.
  for (int time = 0; time < 2; ++time) {
    Values expected = reference.TrainLayer(1, Values{0.1, -0.2});
    // Each call returns the four values of layer 1's neurons.
    const double* deltas = arithmetic.TrainLayer(1, Values{0.1, -0.2}.data(), 2);
    ExpectSameBits(expected, Values(deltas, deltas + 4));
  }
  Values expected = reference.TrainLayer(2, errors);
  const double* deltas = arithmetic.TrainLayer(2, errors.data(), 2);
  // The last layer returns one value for each of its two neurons.
  ExpectSameBits(expected, Values(deltas, deltas + 2));
  ExpectSameBits(reference.Weights(), Parameters(arithmetic));
}

TEST_F(NetworkArithmeticTest, ErrorCountsThatDoNotFitFailBeforeAnythingChanges) {
  ReferenceNetwork reference = RandomNetwork({3, 4, 2}, 1.0);
  NetworkArithmetic arithmetic = Load(reference);
  const Values before = Parameters(arithmetic);
  const Values errors(5, 0.5);
  struct Case {
    unsigned layer;
    unsigned count;
    const char* message;
  } cases[] = {
      {2, 1, "Position out of object list bounds."},
      {1, 3, "Vector lengths must be the same for dot products."},
      {0, 5, "Different size vectors during a call to Vector::operator+()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      arithmetic.TrainLayer(c.layer, errors.data(), c.count);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(String(c.message), e.GetMessage());
    }
    // The parameters are checked after each case, so even a failing call must change nothing.
    ExpectSameBits(before, Parameters(arithmetic));
  }
}

TEST(NetworkArithmeticActivation, ClampsOutsideFortyFiveAndPassesInputsThrough) {
  // An input neuron passes the third value through unchanged. For other neurons the third value is
  // added to the sum: 40 + 6 = 46 is above 45 and clamps to 1, and -46 clamps to 0.
  EXPECT_EQ(5.0, NetworkArithmetic::Activation(true, 100.0, 5.0));
  EXPECT_EQ(1.0, NetworkArithmetic::Activation(false, 40.0, 6.0));
  EXPECT_EQ(0.0, NetworkArithmetic::Activation(false, -40.0, -6.0));
  // 3 + (-3) = 0 gives the sigmoid's middle value 0.5.
  EXPECT_EQ(0.5, NetworkArithmetic::Activation(false, 3.0, -3.0));
  // At exactly 45 the formula is used.
  EXPECT_EQ(1.0 / (1.0 + std::exp(-45.0)), NetworkArithmetic::Activation(false, 45.0, 0.0));
  EXPECT_EQ(1.0 / (1.0 + std::exp(45.0)), NetworkArithmetic::Activation(false, -45.0, 0.0));
  // Even at -45 the formula still gives a value above zero.
  EXPECT_LT(0.0, NetworkArithmetic::Activation(false, -45.0, 0.0));
}

}  // namespace
}  // namespace kw
