/*
 * Binds an organism's chromosome to a neural network's weights: setting the chromosome rebuilds
 * the network in the default topology, reading it copies the weights out, and breeding crosses two
 * chromosomes into a new organism. Test runs the network and records 1 - error as a score, and
 * fitness is the sum of those scores. Serialization writes the whole network beside the organism's
 * members and, on reading, prefers it over the chromosome.
 */
#include "learning/LearningOrganism.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kNeuralNetwork = "NeuralNetwork";

}  // namespace

LearningOrganism::LearningOrganism() : LearningOrganism(kDefaultGeneCount) {}

LearningOrganism::LearningOrganism(unsigned geneCount) {
  SetType(String("LearningOrganism"));
  SetSize(geneCount);
}

LearningOrganism::LearningOrganism(const Chromosome& chromosome) {
  SetType(String("LearningOrganism"));
  SetChromosome(chromosome);
}

LearningOrganism::LearningOrganism(const LearningOrganism& other)
    : Organism(other), Trainable(other), network_(other.network_) {}

LearningOrganism::LearningOrganism(const LearningOrganism& a, const LearningOrganism& b)
    : LearningOrganism(a + b) {}

LearningOrganism& LearningOrganism::operator=(const LearningOrganism& other) {
  if (this == &other) return *this;
  // The base state is copied through Serializable::operator=; unlike the copy constructor, this
  // also copies the scores.
  Serializable::operator=(other);
  network_ = other.network_;
  scores_ = other.scores_;
  return *this;
}

Chromosome LearningOrganism::GetChromosome() const { return Chromosome(network_.GetWeights()); }

void LearningOrganism::SetChromosome(const Chromosome& chromosome) {
  network_.SetTopology(LayerSizes(), chromosome.GetGenes());
}

Double LearningOrganism::GetFitness() const { return scores_.Sum(); }

LearningOrganism LearningOrganism::operator+(const LearningOrganism& other) const {
  return LearningOrganism(GetChromosome() + other.GetChromosome());
}

LearningOrganism& LearningOrganism::operator+=(const LearningOrganism& other) {
  // The crossover result has no scores and the assignment copies that empty list, so += also
  // clears this organism's scores.
  return *this = *this + other;
}

bool LearningOrganism::operator==(const LearningOrganism&) const {
  throw NotImplementedException(String("Cannot compare LearningOrganisms."));
}

double LearningOrganism::Test(const Vector& input, const Vector& target, bool reset) {
  const double error = network_.Test(input, target, reset);
  // An error of 0.25 records a score of 0.75; an error above 1 records a negative score.
  scores_.Add(1.0 - error);
  return error;
}

AttributeList LearningOrganism::GetAllMembers(const SerializationParser* parser) const {
  AttributeList members = Organism::GetAllMembers(parser);
  members.Add(String(kNeuralNetwork), network_.Serialize(parser).ToString());
  return members;
}

// Reads both members before changing anything. The network, when present,
// carries the weights and their momentum; its weights must be as many as the
// genes, or the organism could be neither bred nor written back.
void LearningOrganism::SetAllMembers(const AttributeList& members,
                                     const SerializationParser* parser) {
  // Read first so that a bad chromosome throws before the network is touched.
  const Chromosome chromosome = ReadChromosome(members, parser);
  const Attribute* network = nullptr;
  try {
    network = &members.Find(String(kNeuralNetwork));
  } catch (const ItemNotFoundException&) {
    SetChromosome(chromosome);  // the chromosome's weights stand
    return;
  }
  NeuralNetwork read;
  // Deserialized into a local, so a failure here or in the count check below leaves network_ as it
  // was.
  read.Deserialize(parser, network->GetValue());
  const unsigned weights = read.GetWeights().Count();
  if (weights != chromosome.Count()) {
    TextBuilder message;
    message.Add("The NeuralNetwork of a LearningOrganism holds ").AddNumber(weights);
    message.Add(" weights but its Chromosome holds ").AddNumber(chromosome.Count()).Add(" genes.");
    throw IncompatibleTypeException(message.ToString());
  }
  network_ = read;
}

}  // namespace kw
