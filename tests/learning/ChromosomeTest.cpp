/*
 * Checks Chromosome's text form, fitness, mutation, crossover and serialization. Mutation and
 * crossover are random, so each test reseeds std::srand and replays the same RandomGenerator
 * draws, in the order the chromosome makes them, to compute the expected genes. The chromosome is
 * then reseeded with the same seed so it sees identical draws. This relies on RandomGenerator
 * drawing from the sequence that std::srand resets.
 */
#include "learning/Chromosome.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/RandomGenerator.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// The first seed from start whose first draw of Next(1.0) satisfies wanted.
template <typename Wanted>
unsigned SeedWhoseFirstDraw(Wanted wanted, unsigned start = 1) {
  // Tries seeds upward from start with no upper bound and returns the first one whose first draw
  // passes.
  for (unsigned seed = start;; ++seed) {
    std::srand(seed);
    if (wanted(RandomGenerator<double>().Next(1.0))) return seed;
  }
}

TEST(ChromosomeTest, TextShowsTheGenesAndTheFitness) {
  Chromosome chromosome(VectorOf({0.5, 1.7}));
  // 0.5 + 1.7 = 2.2, shown truncated as fitness 2.
  EXPECT_EQ("[ 0.5,1.7 ] (Fitness: 2)", StdText(chromosome.ToString()));
  EXPECT_EQ("[  ] (Fitness: 0)", StdText(String(Chromosome())));
}

TEST(ChromosomeTest, FitnessIsTheTruncatedSumOfTheGenes) {
  EXPECT_EQ(0, Chromosome(VectorOf({0.3, 0.3, 0.3})).GetFitness());
  // Fitness truncates toward zero: 0.9·3 = 2.7 gives 2, and -1.5 gives -1 rather than -2.
  EXPECT_EQ(2, Chromosome(VectorOf({0.9, 0.9, 0.9})).GetFitness());
  EXPECT_EQ(-1, Chromosome(VectorOf({-1.5})).GetFitness());
}

TEST(ChromosomeTest, NoMutationWithoutALowFirstDraw) {
  Chromosome chromosome(VectorOf({0.1, 0.2, 0.3}));
  std::srand(SeedWhoseFirstDraw([](double r) { return r >= 0.1; }));
  // A first draw of 0.1 or more means no gene changes.
  chromosome.Mutate();
  EXPECT_TRUE(chromosome == Chromosome(VectorOf({0.1, 0.2, 0.3})));
}

TEST(ChromosomeTest, MutationReplacesOneGeneWithARandomValue) {
  for (unsigned start : {1u, 500u, 5000u}) {
    const unsigned seed = SeedWhoseFirstDraw([](double r) { return r < 0.1; }, start);
    std::srand(seed);
    // Replays the draws Mutate makes: the decision, then an index from Next(4), then the new value
    // from Next(0.4).
    RandomGenerator<double>().Next(1.0);
    const int index = RandomGenerator<int>().Next(4);
    const double value = RandomGenerator<double>().Next(0.4);
    Chromosome chromosome(VectorOf({5.0, 5.0, 5.0, 5.0, 5.0}));
    // Resets the sequence so Mutate sees the same three draws.
    std::srand(seed);
    chromosome.Mutate();
    Vector expected = VectorOf({5.0, 5.0, 5.0, 5.0, 5.0});
    expected.Values()[index] = value;
    EXPECT_TRUE(chromosome == Chromosome(expected)) << "seed " << seed;
  }
}

TEST(ChromosomeTest, MutationOfAnEmptyChromosomeFailsWhenItTouchesAGene) {
  // A low first draw makes Mutate write a gene, which an empty chromosome does not have.
  std::srand(SeedWhoseFirstDraw([](double r) { return r < 0.1; }));
  Chromosome empty;
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.",
            FailureOf([&] { empty.Mutate(); }));
}

// Crossover as the draws decide it, for many seeds.
TEST(ChromosomeTest, CrossoverTakesTheOtherHeadOrTail) {
  const Vector mine = VectorOf({1, 2, 3, 4, 5, 6}), theirs = VectorOf({-1, -2, -3, -4, -5, -6});
  bool sawHeads = false, sawTails = false;
  for (unsigned seed = 1; seed < 60; ++seed) {
    std::srand(seed);
    // The cut point k comes from Next(5), and a draw below 0.2 out of 0.4 selects heads. Heads
    // takes genes from k onward from theirs, and tails takes the genes before k. With k = 2 and
    // heads, the child is {1, 2, -3, -4, -5, -6}.
    const unsigned k = static_cast<unsigned>(RandomGenerator<int>().Next(5));
    const bool heads = RandomGenerator<double>().Next(0.4) < 0.2;
    Vector expected = mine;
    for (unsigned i = 0; i < 6; ++i) {
      if (heads ? i >= k : i < k) expected.Values()[i] = theirs.At(i);
    }
    std::srand(seed);
    Chromosome child = Chromosome(mine) + Chromosome(theirs);
    ASSERT_TRUE(child == Chromosome(expected)) << "seed " << seed;
    (heads ? sawHeads : sawTails) = true;
  }
  // The seed range must produce both branches, or half of the rule would go untested.
  EXPECT_TRUE(sawHeads && sawTails);
}

TEST(ChromosomeTest, CrossoverAtTheFirstGene) {
  // With two genes the point is 0 unless the draw is the top step.
  const Chromosome mine(VectorOf({1, 2})), theirs(VectorOf({3, 4}));
  for (unsigned seed = 1; seed < 40; ++seed) {
    std::srand(seed);
    RandomGenerator<int>().Next(1);
    const bool heads = RandomGenerator<double>().Next(0.4) < 0.2;
    std::srand(seed);
    Chromosome child = mine.Crossover(theirs);
    // With k = 0, heads replaces every gene and gives theirs, while tails replaces none and gives
    // mine.
    EXPECT_TRUE(child == (heads ? theirs : mine)) << "seed " << seed;
  }
}

TEST(ChromosomeTest, CrossoverWithAShorterChromosomeFails) {
  Chromosome mine(VectorOf({1, 2, 3})), theirs(VectorOf({9}));
  for (unsigned seed = 1; seed < 20; ++seed) {
    std::srand(seed);
    const unsigned k = static_cast<unsigned>(RandomGenerator<int>().Next(2));
    const bool heads = RandomGenerator<double>().Next(0.4) < 0.2;
    // theirs has only gene 0, so a heads draw, or tails with k = 2, reads past its end.
    if (!heads && k < 2) continue;  // reads only gene 0 of theirs, or none
    std::srand(seed);
    EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
              FailureOf([&] { mine + theirs; }));
    // One seed that reads past the end is enough.
    return;
  }
  FAIL() << "no seed reads beyond the shorter chromosome";
}

TEST(ChromosomeTest, SerializedGenesReadBack) {
  Chromosome chromosome(VectorOf({0.1, 0.2, 1.0 / 3.0}));
  Chromosome read;
  // The round trip must reproduce 1/3 exactly enough for == to hold.
  read.Deserialize(chromosome.Serialize());
  EXPECT_TRUE(read == chromosome);
  // Converting to Vector yields the three genes.
  Vector genes = read;
  EXPECT_EQ(3u, genes.Count());
}

}  // namespace
}  // namespace kw
