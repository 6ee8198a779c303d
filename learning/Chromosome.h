#pragma once

// The genes of an organism: a vector of real values with mutation (a 10%
// chance of one new gene) and single-point crossover.
//
//   Chromosome a(Vector(0.1, 8)), b(Vector(0.3, 8));
//   Chromosome child = a + b;   // a's head and b's tail, or b's head and a's tail
//   child.Mutate();
//
// Random genes are uniform on [0, 0.4]; all draws come from the process-wide
// generator (RandomGenerator). Serialized member: "Genes" (a nested Vector).

#include "foundation/Double.h"
#include "learning/Vector.h"

namespace kw {

class Chromosome : public Serializable {
 public:
  // The largest value of a random gene, and the chance of a mutation.
  static constexpr double kMaxGeneValue = 0.4;
  static constexpr double kMutationProbability = 0.1;

  Chromosome() = default;
  explicit Chromosome(const Vector& genes) : genes_(genes) {}
  Chromosome(const Chromosome& other) = default;
  // Copies the genes.
  Chromosome& operator=(const Chromosome& other);
  Chromosome* Clone() const override { return new Chromosome(*this); }

  const Vector& GetGenes() const { return genes_; }
  operator Vector() const { return genes_; }  // NOLINT: a chromosome is its genes
  unsigned Count() const { return genes_.Count(); }

  bool operator==(const Chromosome& other) const { return genes_ == other.genes_; }
  bool operator!=(const Chromosome& other) const { return !(*this == other); }

  // With probability 0.1 (a draw of Next(1.0) below 0.1) one gene at a random
  // index gets a random value. A gene touched in an empty chromosome fails
  // with the list's position error.
  void Mutate();
  // Crossover in place at a random point k: heads (a draw below 0.2 of
  // Next(0.4)) takes other's genes from k to the end, tails other's genes 0
  // to k - 1. Genes missing in other fail with the list's position error.
  Chromosome& operator+=(const Chromosome& other);
  // A copy with operator+= applied.
  Chromosome operator+(const Chromosome& other) const;
  Chromosome Crossover(const Chromosome& other) const { return *this + other; }

  // The sum of the genes (from 0.0), truncated to an integer.
  int GetFitness() const;
  // "[ genes joined by "," ] (Fitness: fitness)".
  String ToString() const;
  operator String() const { return ToString(); }  // NOLINT: a chromosome reads as its text

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 private:
  // An index from 0 to Count() - 1.
  int RandomGeneIndex() const;
  // A value in [0, 0.4].
  static double RandomGeneValue();
  // Gene i, checked.
  double& Gene(unsigned i);

  Vector genes_;
};

}  // namespace kw
