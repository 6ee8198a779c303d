/*
 * Checks Organism behaviour: random chromosomes, fitness and its text, aging, mating, assignment
 * and serialization. CountingOrganism overrides Clone and SetChromosome so the tests can see two
 * things: mating keeps the derived class, and Age sets a chromosome only when it changed. Seeds
 * are set with std::srand before random steps so that expected values can be replayed.
 */
#include "learning/Organism.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/RandomGenerator.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Counts the chromosomes it is given.
class CountingOrganism : public Organism {
 public:
  using Organism::Organism;
  // Clone returns the derived class, which Mate is expected to keep.
  CountingOrganism* Clone() const override { return new CountingOrganism(*this); }
  void SetChromosome(const Chromosome& chromosome) override {
    ++settings;
    Organism::SetChromosome(chromosome);
  }
  // Number of SetChromosome calls made on this object.
  int settings = 0;
};

// A 50-gene organism starts with genes drawn between 0 and 0.4, both ends included.
TEST(OrganismTest, RandomGenesLieBetweenZeroAndPointFour) {
  std::srand(3);
  Organism organism(50u);
  EXPECT_EQ("Organism", StdText(organism.GetType()));
  Vector genes = organism.GetChromosome();
  ASSERT_EQ(50u, genes.Count());
  for (double gene : genes) {
    EXPECT_GE(gene, 0.0);
    EXPECT_LE(gene, 0.4);
  }
}

TEST(OrganismTest, FitnessIsTheChromosomeFitness) {
  Organism organism(Chromosome(VectorOf({0.3, 0.3, 0.3})));
  EXPECT_EQ(0.0, organism.GetFitness());
  Organism fitter(Chromosome(VectorOf({1.5, 1.6})));
  // Fitness comes from the chromosome: three genes of 0.3 give 0 and {1.5, 1.6} gives 3. ToString
  // and NewString both print that fitness after the genes.
  EXPECT_EQ(3.0, fitter.GetFitness());
  EXPECT_EQ("[ 1.5,1.6 ] (Fitness: 3)", StdText(fitter.ToString()));
  EXPECT_EQ("[ 1.5,1.6 ] (Fitness: 3)", StdText(String(NewString(fitter))));
}

TEST(OrganismTest, AgeTakesOnlyAChangedChromosome) {
  CountingOrganism organism(Chromosome(VectorOf({0.1, 0.2, 0.3})));
  // Counting starts after construction so that only calls made by Age are counted.
  organism.settings = 0;
  unsigned quiet = 1;
  // Finds the first seed whose first draw of Next(1.0) is at least 0.1. With that seed, Age is
  // expected to change nothing and make no SetChromosome call.
  for (;; ++quiet) {
    std::srand(quiet);
    if (RandomGenerator<double>().Next(1.0) >= 0.1) break;
  }
  std::srand(quiet);
  organism.Age();
  EXPECT_EQ(0, organism.settings);
  // Over many steps some mutate, and each that does sets the chromosome once.
  int changes = 0;
  for (int step = 0; step < 200; ++step) {
    Chromosome before = organism.GetChromosome();
    organism.Age();
    changes += organism.GetChromosome() != before ? 1 : 0;
  }
  EXPECT_GT(changes, 0);
  // Each step that changed the chromosome made exactly one SetChromosome call, and unchanged steps
  // made none.
  EXPECT_EQ(changes, organism.settings);
}

TEST(OrganismTest, MateMakesAChildOfTheSameClass) {
  std::srand(10);
  CountingOrganism a(Chromosome(VectorOf({1, 1, 1, 1}))), b(Chromosome(VectorOf({2, 2, 2, 2})));
  // Mate clones through the virtual Clone, so the child is a CountingOrganism whose genes each
  // come from one parent.
  std::unique_ptr<Organism> child = a.Mate(b);
  ASSERT_NE(nullptr, dynamic_cast<CountingOrganism*>(child.get()));
  for (double gene : Vector(child->GetChromosome())) EXPECT_TRUE(gene == 1.0 || gene == 2.0);
  // The same seed makes the two-parent constructor pick the same genes as Mate.
  std::srand(10);
  Organism made(a, b);
  EXPECT_TRUE(made.GetChromosome() == child->GetChromosome());
}

TEST(OrganismTest, AssignmentTakesTheOtherChromosome) {
  Organism a(Chromosome(VectorOf({1, 2}))), b(Chromosome(VectorOf({3})));
  b.SetName(String("b"));
  // Unlike Neuron assignment, Organism assignment copies the name along with the chromosome.
  a = b;
  EXPECT_TRUE(a.GetChromosome() == Chromosome(VectorOf({3})));
  EXPECT_EQ("b", StdText(a.GetName()));
}

TEST(OrganismTest, ComparisonIsNotSupported) {
  Organism a, b;
  EXPECT_EQ("NotImplementedException  -  Organism::operator== not implemented.",
            FailureOf([&] { (void)(a == b); }));
}

TEST(OrganismTest, SerializedOrganismReadsBack) {
  Organism organism(Chromosome(VectorOf({0.25, 0.125})));
  Organism read;
  read.Deserialize(organism.Serialize());
  EXPECT_TRUE(read.GetChromosome() == organism.GetChromosome());
  EXPECT_EQ("Organism", StdText(read.GetType()));
}

}  // namespace
}  // namespace kw
