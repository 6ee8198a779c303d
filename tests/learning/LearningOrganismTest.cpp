/*
 * Tests an organism whose genes are the weights of a 33,16,33 neural network, 1171 of them. It
 * covers fitness summed from test scores, rebuilding the network from a chromosome, training,
 * breeding by mixing parental genes, serialization, refusal of mismatched members, and the factory
 * that recreates organisms from text. Tests seed std::srand first, since new organisms draw random
 * weights and mating draws random choices, so each run repeats.
 */
#include "learning/LearningOrganism.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "learning/OrganismFactory.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

Vector Input(double seed) {
  Vector input;
  for (int i = 0; i < 33; ++i) input.Append(std::fmod(seed * (i + 1), 1.0));
  return input;
}

TEST(LearningOrganismTest, BornWith1171GenesThatAreTheNetworkWeights) {
  std::srand(2);
  LearningOrganism organism;
  EXPECT_EQ("LearningOrganism", StdText(organism.GetType()));
  Vector genes = organism.GetChromosome();
  ASSERT_EQ(1171u, genes.Count());
  // In the last layer each neuron holds one synapse then its bias, so every second gene from
  // offset 1105 is a synapse fixed at 1.0.
  for (unsigned j = 0; j < 33; ++j) EXPECT_EQ(1.0, genes.At(561 + 544 + 2 * j));
  // Here the genes of the first two layers lie between 0 and 0.4.
  for (unsigned i = 0; i < 561 + 544; ++i) {
    ASSERT_GE(genes.At(i), 0.0);
    ASSERT_LE(genes.At(i), 0.4);
  }
  EXPECT_TRUE(SameBits(genes, organism.GetNeuralNetwork().GetWeights()));
  EXPECT_EQ(0u, organism.GetStatistics().Size());
}

TEST(LearningOrganismTest, FitnessSumsTheScoresOfItsTests) {
  std::srand(4);
  LearningOrganism organism;
  const double first = organism.Test(Input(0.3), Input(0.3), true);
  const double second = organism.Test(Input(0.7), Input(0.1), true);
  // Each test adds one minus its score, so lower error scores give higher fitness.
  EXPECT_EQ((1.0 - first) + (1.0 - second), organism.GetFitness());
  organism.ClearStatistics();
  EXPECT_EQ(0.0, organism.GetFitness());
  // A single organism has no members to report.
  EXPECT_EQ(0u, organism.CalculateFitnessValueList().Count());
}

TEST(LearningOrganismTest, SettingTheChromosomeRebuildsTheNetwork) {
  std::srand(6);
  LearningOrganism organism;
  organism.Train(Input(0.5), Input(0.5));
  Vector genes = organism.GetChromosome();
  organism.SetChromosome(Chromosome(genes));
  List<List<Neuron>> grid = organism.GetNeuralNetwork().GetNeurons();
  // Rebuilding the network from genes drops the momentum that training left in the first neuron.
  EXPECT_TRUE(grid.Data()[0].Data()[0].GetPreviousWeightChange().IsEmpty());
  EXPECT_TRUE(SameBits(genes, organism.GetChromosome()));
  Vector shorter(genes.Values(), 1170);
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { organism.SetChromosome(Chromosome(shorter)); }));
  Vector longer(genes);
  longer.Append(7.0);
  organism.SetChromosome(Chromosome(longer));
  // A surplus gene is not read, so the chromosome reads back as the original 1171 genes.
  EXPECT_TRUE(SameBits(genes, organism.GetChromosome()));
}

TEST(LearningOrganismTest, TrainingMovesTheOrganismTowardsItsTarget) {
  std::srand(8);
  LearningOrganism organism;
  Vector input = Input(0.37);
  const double before = organism.Test(input, input, true);
  for (int i = 0; i < 20; ++i) organism.Train(input, input);
  // Twenty training steps on the same input lower its error score.
  EXPECT_LT(organism.Test(input, input, true), before);
  EXPECT_EQ(33u, organism.Activate(input).Count());
}

TEST(LearningOrganismTest, OffspringMixTheParentsWeights) {
  std::srand(9);
  LearningOrganism a, b;
  LearningOrganism child = a + b;
  Vector mother = a.GetChromosome(), father = b.GetChromosome(), genes = child.GetChromosome();
  for (unsigned i = 0; i < genes.Count(); ++i) {
    // Each gene of the child comes from the same position in one parent or the other.
    ASSERT_TRUE(genes.At(i) == mother.At(i) || genes.At(i) == father.At(i));
  }
  LearningOrganism copy(a);
  copy += b;
  EXPECT_EQ(1171u, Vector(copy.GetChromosome()).Count());
  std::unique_ptr<Organism> mated = a.Mate(b);
  EXPECT_NE(nullptr, dynamic_cast<LearningOrganism*>(mated.get()));
}

// A copy is a new individual: its fitness counts only its own tests, so the
// children that a population breeds start level.
TEST(LearningOrganismTest, CopiesAndOffspringStartWithoutTestScores) {
  std::srand(13);
  LearningOrganism parent, other;
  parent.Test(Input(0.3), Input(0.3), true);
  ASSERT_EQ(1u, parent.GetStatistics().Size());
  LearningOrganism copy(parent);
  EXPECT_EQ(0u, copy.GetStatistics().Size());
  EXPECT_TRUE(SameBits(parent.GetChromosome(), copy.GetChromosome()));
  std::unique_ptr<Organism> child = parent.Mate(other);
  EXPECT_EQ(0.0, child->GetFitness());
  // Breeding leaves the parent's own test record as it was.
  EXPECT_EQ(1u, parent.GetStatistics().Size());
}

TEST(LearningOrganismTest, APlainOrganismOfTwoLearningParentsCarriesTheChildsGenes) {
  std::srand(14);
  LearningOrganism a, b;
  std::srand(15);
  std::unique_ptr<Organism> child = a.Mate(b);
  // Reseeding to the same value before each breeding makes both draw the same random choices, so a
  // plain Organism made from two learning parents gets the child's exact genes.
  std::srand(15);
  Organism made(a, b);
  ASSERT_EQ(1171u, made.GetChromosome().Count());
  EXPECT_TRUE(SameBits(child->GetChromosome(), made.GetChromosome()));
}

TEST(LearningOrganismTest, ComparisonIsNotSupported) {
  std::srand(1);
  // Each chromosome is built from 1171 copies of one value, so it matches the network size.
  LearningOrganism a(Chromosome(Vector(0.1, 1171))), b(Chromosome(Vector(0.2, 1171)));
  EXPECT_EQ("NotImplementedException  -  Cannot compare LearningOrganisms.",
            FailureOf([&] { (void)(a == b); }));
}

TEST(LearningOrganismTest, SerializedOrganismReadsBackItsWholeNetwork) {
  std::srand(10);
  LearningOrganism organism;
  for (int i = 0; i < 3; ++i) organism.Train(Input(0.2), Input(0.2));
  String text = organism.Serialize();
  LearningOrganism read(Chromosome(Vector(0.0, 1171)));
  read.Deserialize(text);
  // A fresh organism with zero genes takes on the whole written state, and writes it back as the
  // same text.
  EXPECT_EQ(StdText(text), StdText(read.Serialize()));
  organism.Train(Input(0.6), Input(0.6));
  read.Train(Input(0.6), Input(0.6));
  // One more training step gives the same genes on both, which shows that momentum was carried
  // over as well as weights.
  EXPECT_TRUE(SameBits(organism.GetChromosome(), read.GetChromosome()));
}

TEST(LearningOrganismTest, AChromosomeAloneGivesTheWeightsButNotTheMomentum) {
  std::srand(11);
  LearningOrganism organism;
  organism.Train(Input(0.2), Input(0.2));
  AttributeList members = organism.GetAllMembers(nullptr);
  // Without the NeuralNetwork member only the Chromosome remains to be read.
  members.Remove(&members.Find(String("NeuralNetwork")));
  LearningOrganism read(Chromosome(Vector(0.0, 1171)));
  read.SetAllMembers(members, nullptr);
  EXPECT_TRUE(SameBits(organism.GetChromosome(), read.GetChromosome()));
  List<List<Neuron>> grid = read.GetNeuralNetwork().GetNeurons();
  // The weights come from the genes, but the momentum starts empty.
  EXPECT_TRUE(grid.Data()[0].Data()[0].GetPreviousWeightChange().IsEmpty());
}

// Members whose "NeuralNetwork" and "Chromosome" disagree in size: such an
// organism could not be bred, and its written form would not read back.
TEST(LearningOrganismTest, ANetworkThatDoesNotFitTheChromosomeIsRefused) {
  std::srand(13);
  NeuralNetwork small;
  small.SetTopology(LayerSizes{1, 1});
  const LearningOrganism full;
  struct Case {
    const NeuralNetwork* network;
    Vector genes;
    std::string failure;
  } cases[] = {
      {&small, full.GetChromosome().GetGenes(),
       "IncompatibleTypeException  -  The NeuralNetwork of a LearningOrganism holds " +
           std::to_string(small.GetWeights().Count()) +
           " weights but its Chromosome holds 1171 genes."},
      {&full.GetNeuralNetwork(), Vector(0.5, 5),
       "IncompatibleTypeException  -  The NeuralNetwork of a LearningOrganism holds 1171 "
       "weights but its Chromosome holds 5 genes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    AttributeList members;
    members.Add(String("Chromosome"), Chromosome(c.genes).Serialize().ToString());
    members.Add(String("NeuralNetwork"), c.network->Serialize().ToString());
    LearningOrganism read;
    const std::string before = StdText(read.Serialize().ToString());
    EXPECT_EQ(c.failure, FailureOf([&] { read.SetAllMembers(members, nullptr); }));
    // The written form is compared before and after, so a refused read must leave the organism
    // unchanged.
    EXPECT_TRUE(before == StdText(read.Serialize().ToString())) << "the organism changed";
  }
}

TEST(OrganismFactoryTest, MakesBothKindsFromTheirText) {
  OrganismFactory& factory = OrganismFactory::Instance();
  EXPECT_EQ("OrganismFactory", StdText(factory.GetFactoryName()));
  std::srand(12);
  LearningOrganism learning;
  // Writing a learning organism and reading it back through the factory gives a LearningOrganism
  // again.
  std::unique_ptr<Serializable> made = factory.CreateFromSerialized(learning.Serialize());
  auto* madeLearning = dynamic_cast<LearningOrganism*>(made.get());
  ASSERT_NE(nullptr, madeLearning);
  EXPECT_TRUE(SameBits(learning.GetChromosome(), madeLearning->GetChromosome()));
  Organism plain(Chromosome(Vector(0.5, 3)));
  made = factory.CreateFromSerialized(plain.Serialize());
  ASSERT_NE(nullptr, dynamic_cast<Organism*>(made.get()));
  // A plain Organism's text gives a plain Organism, not the learning kind.
  EXPECT_EQ(nullptr, dynamic_cast<LearningOrganism*>(made.get()));
  EXPECT_EQ("Item \"Nope\" not found in factory class \"OrganismFactory\". ",
            [&] {
              try {
                factory.Get(String("Nope"));
              } catch (const Exception& e) {
                return StdText(e.GetMessage());
              }
              return std::string("(nothing thrown)");
            }());
}

}  // namespace
}  // namespace kw
