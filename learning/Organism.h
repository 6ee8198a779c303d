#pragma once

// One individual of the genetic algorithm: a chromosome with aging (a chance
// of mutation), mating (crossover with another organism) and a fitness.
//
//   Organism a(10u), b(10u);                       // 10 random genes each
//   std::unique_ptr<Organism> child = a.Mate(b);   // a's class, mixed genes
//   child->Age();
//
// Type name "Organism"; serialized member "Chromosome" (GetChromosome as a
// nested Chromosome).

#include <memory>

#include "foundation/Double.h"
#include "foundation/NewString.h"
#include "learning/Chromosome.h"

namespace kw {

class Organism : public Serializable {
 public:
  // An empty chromosome.
  Organism();
  explicit Organism(const Chromosome& chromosome);
  // geneCount random genes (SetSize).
  explicit Organism(unsigned geneCount);
  Organism(const Organism& other) = default;
  // A copy of the child that a.Mate(b) returns.
  Organism(const Organism& a, const Organism& b);
  ~Organism() override = default;
  // Copies the name, type and lifetime, then SetChromosome(other.GetChromosome()).
  Organism& operator=(const Organism& other);
  Organism* Clone() const override { return new Organism(*this); }

  // Draws count genes uniform on [0, 0.4] and hands them to SetChromosome.
  void SetSize(unsigned count);

  // Mutates a copy of the chromosome and takes it only when it differs.
  virtual void Age();
  virtual Chromosome GetChromosome() const { return chromosome_; }
  virtual void SetChromosome(const Chromosome& chromosome) { chromosome_ = chromosome; }
  // The chromosome's fitness: the integer part of the sum of the genes.
  virtual Double GetFitness() const { return GetChromosome().GetFitness(); }

  // A new organism of this one's class (a clone) carrying the crossover of
  // this chromosome with other's; owned by the caller.
  std::unique_ptr<Organism> Mate(const Organism& other) const;

  // Not supported: NotImplementedException.
  bool operator==(const Organism& other) const;

  // The text of GetChromosome().
  String ToString() const { return GetChromosome().ToString(); }
  operator String() const { return ToString(); }  // NOLINT: an organism reads as its text
  operator NewString() const { return NewString(ToString()); }  // NOLINT

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  // Reads "Chromosome" and hands it to SetChromosome.
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 protected:
  // The "Chromosome" member read back.
  static Chromosome ReadChromosome(const AttributeList& members, const SerializationParser* parser);

 private:
  // A copy of child with child's chromosome, wherever child keeps it.
  explicit Organism(std::unique_ptr<Organism> child);

  Chromosome chromosome_;
};

}  // namespace kw
