#pragma once

// An organism whose chromosome is the weight vector of a neural network of
// the default topology 33, 16, 33: reading the chromosome reads the weights,
// writing it rebuilds the network. Its fitness is the sum of its test scores
// (1 - error of each Test), kept until ClearStatistics.
//
//   LearningOrganism member;                        // 1171 random genes
//   double error = member.Test(input, input, true);  // scores 1 - error
//   member.Train(input, input);
//
// Type name "LearningOrganism"; serialized members "Chromosome" (the
// weights) and "NeuralNetwork" (the whole network, momentum and learning
// rates included). Used by one thread at a time.

#include "learning/NeuralNetwork.h"
#include "learning/Organism.h"
#include "learning/StatisticsCalculator.h"
#include "learning/Trainable.h"

namespace kw {

class LearningOrganism : public Organism, public Trainable {
 public:
  // The gene count of the default topology.
  static constexpr unsigned kDefaultGeneCount = 1171;

  // 1171 random genes.
  LearningOrganism();
  explicit LearningOrganism(unsigned geneCount);
  explicit LearningOrganism(const Chromosome& chromosome);
  // The name, type, lifetime and network of other, with no test scores: a
  // copy (and so a clone, and the child that Mate makes) is a new individual
  // whose fitness starts from its own tests.
  LearningOrganism(const LearningOrganism& other);
  // a + b.
  LearningOrganism(const LearningOrganism& a, const LearningOrganism& b);
  // Copies the name, type, lifetime, network and scores.
  LearningOrganism& operator=(const LearningOrganism& other);
  LearningOrganism* Clone() const override { return new LearningOrganism(*this); }

  // The network's weights.
  Chromosome GetChromosome() const override;
  // Rebuilds the network (topology 33, 16, 33) from the genes: momentum and
  // sums are lost, learning rates are back to 0.4. Fewer genes than the
  // topology needs fail with the list's position error; surplus genes are
  // ignored.
  void SetChromosome(const Chromosome& chromosome) override;
  // The sum of the recorded test scores.
  Double GetFitness() const override;
  virtual void ClearStatistics() { scores_.Clear(); }

  const NeuralNetwork& GetNeuralNetwork() const { return network_; }
  const StatisticsCalculator<double>& GetStatistics() const { return scores_; }

  // A new organism from the crossover of this chromosome with other's.
  LearningOrganism operator+(const LearningOrganism& other) const;
  LearningOrganism& operator+=(const LearningOrganism& other);
  // Not supported: NotImplementedException.
  bool operator==(const LearningOrganism& other) const;

  // Trainable.
  void Age() override { Organism::Age(); }
  Vector Activate(const Vector& input) override { return network_.Activate(input); }
  void Train(const Vector& input, const Vector& target) override { network_.Train(input, target); }
  // The network's error; records the score 1 - error.
  double Test(const Vector& input, const Vector& target, bool reset) override;

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  // "Chromosome" builds the network; "NeuralNetwork", when present, takes
  // its place instead, and must hold as many weights as the chromosome has
  // genes (else IncompatibleTypeException naming both, nothing changed).
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 private:
  NeuralNetwork network_;
  StatisticsCalculator<double> scores_;
};

}  // namespace kw
