/*
 * Checks the sizes of network layers and the weight counts derived from them. Each layer needs one
 * synapse per neuron of the next layer plus one bias per neuron, and the last layer counts a
 * single synapse per neuron.
 */
#include "learning/LayerSizes.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(LayerSizesTest, DefaultTopologyNeeds1171Weights) {
  LayerSizes sizes;
  ASSERT_EQ(3u, sizes.Count());
  EXPECT_EQ(33u, sizes.Size(0));
  EXPECT_EQ(16u, sizes.Size(1));
  EXPECT_EQ(33u, sizes.Size(2));
  // Layer 0 needs 33*16 synapses plus 33 biases, which is 561. Layer 1 needs 16*33 + 16 = 544, and
  // the last layer 33*1 + 33 = 66.
  EXPECT_EQ(561u, sizes.WeightCount(0));
  EXPECT_EQ(544u, sizes.WeightCount(1));
  EXPECT_EQ(66u, sizes.WeightCount(2));
  EXPECT_EQ(1089u, sizes.SynapseCount());
  EXPECT_EQ(82u, sizes.BiasCount());
  EXPECT_EQ(1171u, sizes.TotalWeightCount());
  EXPECT_EQ("33,16,33", StdText(sizes.ToString()));
}

TEST(LayerSizesTest, TwoInputsOneOutput) {
  LayerSizes sizes{2, 1};
  // Two inputs, each feeding the one output, need 2 synapses plus 2 biases. The output adds its
  // own synapse and bias.
  EXPECT_EQ(2u, sizes.SynapseCount(0));
  EXPECT_EQ(4u, sizes.WeightCount(0));
  EXPECT_EQ(1u, sizes.SynapseCount(1));
  EXPECT_EQ(2u, sizes.WeightCount(1));
  EXPECT_EQ(6u, sizes.TotalWeightCount());
}

TEST(LayerSizesTest, NoLayersNeedNoWeights) {
  LayerSizes none = LayerSizes::None();
  EXPECT_EQ(0u, none.Count());
  EXPECT_EQ(0u, none.TotalWeightCount());
  EXPECT_EQ("", StdText(none.ToString()));
  // Asking a position of an empty list adds "List is Empty." to the message.
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.",
            FailureOf([&] { none.Size(1); }));
}

TEST(LayerSizesTest, MadeAssignedAndComparedWithListsOfSizes) {
  List<unsigned> list{4, 7, 3};
  LayerSizes sizes(list);
  EXPECT_TRUE(sizes == list);
  sizes.Append(2);
  EXPECT_EQ(4u, sizes.Count());
  EXPECT_EQ(4u * 7 + 4 + 7 * 3 + 7 + 3 * 2 + 3 + 2 * 1 + 2, sizes.TotalWeightCount());
  sizes = List<unsigned>{5, 5};
  EXPECT_EQ(2u, sizes.Count());
  // After reassignment to two layers, position 2 lies past the end.
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { sizes.Size(2); }));
}

}  // namespace
}  // namespace kw
