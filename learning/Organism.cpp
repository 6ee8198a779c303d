/*
 * Implements a genetic-algorithm individual whose genes sit behind the virtual
 * GetChromosome/SetChromosome pair. Aging, mating, assignment and serialization all read and write
 * through that pair, so a subclass that keeps its genes elsewhere is served too. Mate clones this
 * organism's own class and gives the clone the crossover of both chromosomes. Serialization stores
 * the chromosome's nested text under "Chromosome".
 */
#include "learning/Organism.h"

#include "foundation/Exception.h"
#include "foundation/RandomGenerator.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

constexpr const char* kChromosome = "Chromosome";

}  // namespace

Organism::Organism() { SetType(String("Organism")); }

// Inside a constructor, virtual calls dispatch to Organism's own SetChromosome, so a subclass
// override does not run here.
Organism::Organism(const Chromosome& chromosome) : Organism() { SetChromosome(chromosome); }

Organism::Organism(unsigned geneCount) : Organism() { SetSize(geneCount); }

// a.Mate(b) yields a unique_ptr, so this delegates to the private constructor below: the result is
// a plain Organism holding the child's chromosome, and the child is destroyed afterwards.
Organism::Organism(const Organism& a, const Organism& b) : Organism(a.Mate(b)) {}

Organism::Organism(std::unique_ptr<Organism> child) : Organism(*child) {
  // The child may keep its genes elsewhere (a learning organism's network),
  // which the plain copy does not carry over.
  chromosome_ = child->GetChromosome();
}

Organism& Organism::operator=(const Organism& other) {
  if (this == &other) return *this;
  Serializable::operator=(other);
  SetChromosome(other.GetChromosome());
  return *this;
}

void Organism::SetSize(unsigned count) {
  Vector genes(RandomGenerator<double>().MakeList(count, Chromosome::kMaxGeneValue, false));
  SetChromosome(Chromosome(genes));
}

void Organism::Age() {
  const Chromosome current = GetChromosome();
  Chromosome mutant(current);
  mutant.Mutate();
  // Skipping the set when nothing mutated spares an overriding SetChromosome a call with unchanged
  // genes.
  if (mutant != current) SetChromosome(mutant);
}

std::unique_ptr<Organism> Organism::Mate(const Organism& other) const {
  std::unique_ptr<Organism> child(Clone());
  // The child keeps this organism's class through Clone, while its genes come from both parents.
  child->SetChromosome(GetChromosome() + other.GetChromosome());
  return child;
}

bool Organism::operator==(const Organism&) const {
  throw NotImplementedException(String("Organism::operator== not implemented."));
}

AttributeList Organism::GetAllMembers(const SerializationParser* parser) const {
  AttributeList members;
  members.Add(String(kChromosome), GetChromosome().Serialize(parser).ToString());
  return members;
}

void Organism::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  SetChromosome(ReadChromosome(members, parser));
}

Chromosome Organism::ReadChromosome(const AttributeList& members,
                                    const SerializationParser* parser) {
  Chromosome chromosome;
  chromosome.Deserialize(parser, members.Find(String(kChromosome)).GetValue());
  return chromosome;
}

}  // namespace kw
